#pragma once

#include "tests/support/testsupport.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <memory>

namespace testsupport {

// A copy of the built `skyvane` in a fresh folder, which is then its data
// folder (settings, journals, reports, log), as an installed copy has its own.
// Its processes run without a session bus, so no keyring is tried.
class SkyvaneFolder {
public:
    struct Finished {
        int exitCode = -1;
        bool crashed = false; // ended by a signal
        QByteArray out;
        QByteArray err;
        QStringList outLines() const;
    };

    SkyvaneFolder();

    // The settings file the command reads by default, section "Data".
    void writeSettings(const QStringList& keyValues) const;
    // A list file of the addresses, CR LF after each.
    QString writeList(const QString& name, const QStringList& addresses) const;
    // A message file: the subject line, then the body rows.
    QString writeMessage(const QString& name, const QString& subject, const QStringList& rows) const;

    // Starts skyvane with the arguments; stdout and stderr are pipes, stdin
    // one closed at once (nobody at a keyboard).
    std::unique_ptr<QProcess> start(const QStringList& arguments) const;
    // Turns the event loop (for servers in this thread) until the process ends.
    static Finished finish(QProcess& process, int timeoutMs = 120000);
    Finished run(const QStringList& arguments, int timeoutMs = 120000) const;
    // Turns the event loop until the process wrote at least lines lines to stdout.
    static bool waitForLines(QProcess& process, QByteArray& out, int lines, int timeoutMs = 60000);

    // The rows of every report in the folder, header lines left out, each
    // as its first four fields (address, outcome, code, reply) and the status.
    QList<QStringList> reportRows() const;

    TempFolder dir;
};

} // namespace testsupport
