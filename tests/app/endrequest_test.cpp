// SIGINT, SIGTERM and SIGHUP to the program during a send run: the run ends
// after the transaction in flight and the window closes as its close box
// closes it; a second signal ends the program at once. The window runs in
// mailer_child, a process of its own; the server is in the test and holds
// its reply to the end of the data while the signals arrive. The real
// executable, with a box open at its start.
#include "tests/mailing/sendrunsupport.h"
#include "tests/support/scriptedsmtpserver.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <signal.h> // NOLINT(modernize-deprecated-headers): POSIX's kill(), raise() and signal sets

namespace {

using namespace sendrunsupport;
using testsupport::ScriptedSmtpServer;

// Turns the event loop, which the server needs, until done() or ms passed.
bool turnUntil(const std::function<bool()>& done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// Starts the window with two recipients and waits until the end of the
// first one's message has reached the server.
void startAndWaitForTheEndOfData(QProcess& child, const testsupport::TempFolder& dir, const ScriptedSmtpServer& server)
{
    child.start(QStringLiteral(MAILER_CHILD),
                {dir.path(), server.portText(), QStringLiteral("ann@example.com"), QStringLiteral("bob@example.org")});
    ASSERT_TRUE(child.waitForStarted(10'000)) << child.errorString().toStdString();
    ASSERT_TRUE(turnUntil([&] { return server.received().contains("\r\n.\r\n"); }, 30'000))
        << server.failure().toStdString() << child.readAllStandardError().toStdString();
}

bool finished(const QProcess& child)
{
    return child.state() == QProcess::NotRunning;
}

QStringList loggedTexts(const testsupport::TempFolder& dir)
{
    return logTexts(dir.read(QStringLiteral("skyvane-mailer.log")));
}

TEST(EndRequest, ASignalEndsTheRunAfterItsTransactionAndSavesTheWork)
{
    const struct {
        const char* name;
        int number;
    } requests[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const auto& s : requests) {
        SCOPED_TRACE(s.name);
        testsupport::TempFolder dir;
        ScriptedSmtpServer server(session() + transaction(QStringLiteral("ann@example.com"))
                                  + QStringList{"W: 500", "S: 250 queued"} + quit());
        QProcess child;
        ASSERT_NO_FATAL_FAILURE(startAndWaitForTheEndOfData(child, dir, server));
        ASSERT_EQ(::kill(pid_t(child.processId()), s.number), 0);
        ASSERT_TRUE(turnUntil([&] { return finished(child); }, 30'000));

        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << child.readAllStandardError().toStdString();
        EXPECT_EQ(child.exitCode(), 0);
        // The transaction counts by the server's answer, and nobody after it
        // is sent to.
        EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
        const QStringList logged = loggedTexts(dir);
        EXPECT_TRUE(logged.contains(QStringLiteral("1 emails sent succesfully"))) << logged.join('\n').toStdString();
        ASSERT_FALSE(logged.isEmpty());
        EXPECT_EQ(logged.last(), QStringLiteral("Stop"));
        EXPECT_TRUE(dir.read(QStringLiteral("skyvane-mailer.ini")).contains("tester.example"));
        EXPECT_EQ(dir.read(QStringLiteral("skyvane-mailer.txt")), "Greetings\r\nHello,\r\nthis is the body.");
    }
}

// The first signal waits for the server's answer; the second does not.
TEST(EndRequest, ASecondSignalEndsTheProgramAtOnce)
{
    testsupport::TempFolder dir;
    ScriptedSmtpServer server(session() + transaction(QStringLiteral("ann@example.com"))
                              + QStringList{"W: 60000", "S: 250 queued"} + quit());
    QProcess child;
    ASSERT_NO_FATAL_FAILURE(startAndWaitForTheEndOfData(child, dir, server));
    const pid_t pid = pid_t(child.processId());
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_FALSE(turnUntil([&] { return finished(child); }, 300)); // the transaction goes on
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    ASSERT_TRUE(turnUntil([&] { return finished(child); }, 10'000));

    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    EXPECT_FALSE(loggedTexts(dir).contains(QStringLiteral("Stop")));
    EXPECT_FALSE(QFile::exists(dir.path(QStringLiteral("skyvane-mailer.ini"))));
}

// A file named on the command line that cannot be read opens an error box
// before the event loop begins; a request to end dismisses it, and the
// program ends as at a close.
TEST(EndRequest, TheProgramEndsWithABoxOfItsStartOpen)
{
    testsupport::TempFolder dir;
    const QString program = dir.path(QStringLiteral("skyvane-mailer")); // its files go beside it
    ASSERT_TRUE(QFile::copy(QStringLiteral(SKYVANE_MAILER), program));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    // A working message the first show refuses, and says so in the log.
    dir.write(QStringLiteral("skyvane-mailer.txt"), QByteArray("Subject\r\nA\0B\r\n", 14));
    child.start(program, {dir.path(QStringLiteral("missing.ema"))});
    ASSERT_TRUE(child.waitForStarted(10'000)) << child.errorString().toStdString();
    // The working message is read at the first show, after the watch began.
    ASSERT_TRUE(
        turnUntil([&] { return loggedTexts(dir).join('\n').contains(QStringLiteral("LoadEMailMessage")); }, 30'000));
    ASSERT_EQ(::kill(pid_t(child.processId()), SIGTERM), 0);
    ASSERT_TRUE(turnUntil([&] { return finished(child); }, 30'000));

    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    const QStringList logged = loggedTexts(dir);
    ASSERT_FALSE(logged.isEmpty());
    EXPECT_EQ(logged.last(), QStringLiteral("Stop"));
    EXPECT_TRUE(QFile::exists(dir.path(QStringLiteral("skyvane-mailer.ini"))));
}

} // namespace
