/*
 * Runs a copy of the skyvane command in a temporary folder and collects its exit status, output
 * and report rows. Settings, lists and messages are written first; start() then launches the
 * process and finish() waits for it, which run() does in one call. Both finish() and
 * waitForLines() keep the event loop turning while they wait, so a server in the test can answer
 * the child. Output taken by waitForLines() is no longer in what finish() returns.
 */
#include "skyvanefolder.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

namespace testsupport {

QStringList SkyvaneFolder::Finished::outLines() const
{
    // "a\nb\n" splits into "a", "b" and an empty piece, which is dropped; no output at all gives
    // an empty list.
    QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

SkyvaneFolder::SkyvaneFolder()
{
    // QFile::copy() keeps the permissions, so the copy can be executed.
    QFile::copy(QStringLiteral(SKYVANE), dir.path(QStringLiteral("skyvane")));
}

void SkyvaneFolder::writeSettings(const QStringList& keyValues) const
{
    dir.write(QStringLiteral("skyvane-mailer.ini"),
              (QStringList{QStringLiteral("[Data]")} + keyValues).join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
}

QString SkyvaneFolder::writeList(const QString& name, const QStringList& addresses) const
{
    QByteArray text;
    for (const QString& address : addresses)
        text += address.toUtf8() + "\r\n";
    return dir.write(name, text);
}

QString SkyvaneFolder::writeMessage(const QString& name, const QString& subject, const QStringList& rows) const
{
    return dir.write(name, (QStringList{subject} + rows).join(QStringLiteral("\r\n")).toUtf8());
}

std::unique_ptr<QProcess> SkyvaneFolder::start(const QStringList& arguments) const
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps the child away from the session bus of whoever runs the tests, and so from a keyring
    // there.
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(dir.path());
    process->start(dir.path(QStringLiteral("skyvane")), arguments);
    process->waitForStarted();
    process->closeWriteChannel(); // nobody at a keyboard
    return process;
}

SkyvaneFolder::Finished SkyvaneFolder::finish(QProcess& process, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (process.state() != QProcess::NotRunning && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    Finished finished;
    // Also true when the time ran out and the process was killed above.
    finished.crashed = process.exitStatus() == QProcess::CrashExit;
    finished.exitCode = process.exitCode();
    finished.out = process.readAllStandardOutput();
    finished.err = process.readAllStandardError();
    return finished;
}

SkyvaneFolder::Finished SkyvaneFolder::run(const QStringList& arguments, int timeoutMs) const
{
    // The process lives until the end of this full expression, so finish() can use it.
    return finish(*start(arguments), timeoutMs);
}

bool SkyvaneFolder::waitForLines(QProcess& process, QByteArray& out, int lines, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (out.count('\n') < lines && !deadline.hasExpired() && process.state() == QProcess::Running) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
        out += process.readAllStandardOutput();
    }
    return out.count('\n') >= lines;
}

QList<QStringList> SkyvaneFolder::reportRows() const
{
    QList<QStringList> rows;
    // Takes in each CSV file in the folder, a CSV list included.
    const QStringList reports = QDir(dir.path()).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
    for (const QString& report : reports) {
        const QStringList lines = QString::fromUtf8(dir.read(report)).split(QStringLiteral("\r\n"));
        for (const QString& line : lines.mid(1)) {
            if (line.isEmpty())
                continue;
            // The tests' replies hold no comma or quote.
            const QStringList fields = line.split(QLatin1Char(','));
            // Keeps columns 0 to 3 and 5; value() gives an empty string where a row is too short.
            rows.append(fields.mid(0, 4) << fields.value(5));
        }
    }
    return rows;
}

} // namespace testsupport
