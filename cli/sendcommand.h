#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// `skyvane send LIST MESSAGE`, as its options gave it.
struct SendOptions {
    QString listFile;
    QString messageFile;
    QString settingsFile;                 // empty: the window's
    QString server, port, from, security; // empty: as the settings have them
    QString format;                       // plain or markdown; empty: as the settings have it
    QString passwordFile;
    QString dryRunFolder; // empty: a real run
    std::optional<bool> skipDelivered;
    std::optional<bool> skipUnknown;
    std::optional<bool> skipEmptyFields; // --empty-fields=skip: true, =send: false
    QStringList attachments;             // --attach, as typed
    bool json = false;
};

// The exit codes of `skyvane send`.
enum ExitCode {
    kAllSent = 0,     // every recipient sent, or nothing to do
    kSomeFailed = 1,  // some failed or were deferred
    kNothingSent = 2, // settings, list, message, session, a question without an answer
    kStopped = 3,     // a signal stopped the run: resumable with --skip-delivered
    kDailyLimit = 4,  // the day's limit: resumable tomorrow
};

int runSend(const SendOptions& options);

// The window's files in the data folder, which the command shares:
// "skyvane-mailer." and ext.
QString windowFile(const QString& ext);
