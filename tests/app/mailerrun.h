#pragma once

#include "app/mailerwindows.h"
#include "tests/lists/listentries.h"
#include "tests/support/testsupport.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>

class MainWindow;

// One run of the program in a fresh program folder, with scripted prompts:
// start() creates the four windows and shows the main window, stop() closes
// it. The settings, working message and log files are those of the folder.
class MailerRun {
public:
    MailerRun();
    ~MailerRun();

    // Creates the windows (the main window's creation runs) without showing.
    void create();
    // create() if needed, then shows the main window (its first show runs).
    void start();
    // Closes the main window (its close handler runs) and drops the windows.
    void stop();

    MainWindow& form() { return *windows->main; }
    QString programFile(const QString& ext) const; // the folder's derived names
    QByteArray log() const { return dir.read(QStringLiteral("skyvane-mailer.log")); }

    testsupport::TempFolder dir;
    testsupport::ScopedPrompts prompts;
    testsupport::ScopedSecretStore secrets; // the run's keyring
    std::unique_ptr<MailerWindows> windows;
};
