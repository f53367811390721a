// `skyvane send` at a terminal (a pseudo-terminal here): the question the
// window asks is asked on it and answered by the user, and the progress is
// one line rewritten in place.
#include "tests/cli/skyvanefolder.h"
#include "tests/cli/slowsink.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::SkyvaneFolder;
using testsupport::SlowSink;

// skyvane with stdin, stdout and stderr on a pseudo-terminal.
class TerminalRun {
public:
    TerminalRun(const SkyvaneFolder& folder, const QStringList& arguments)
    {
        QList<QByteArray> bytes{QFile::encodeName(folder.dir.path(QStringLiteral("skyvane")))};
        for (const QString& argument : arguments)
            bytes.append(argument.toUtf8());
        std::vector<char*> argv;
        for (QByteArray& b : bytes)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        const QByteArray folderPath = QFile::encodeName(folder.dir.path());
        m_pid = ::forkpty(&m_terminal, nullptr, nullptr, nullptr);
        if (m_pid == 0) {
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
            if (::chdir(folderPath.constData()) == 0)
                ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~TerminalRun()
    {
        if (m_pid > 0 && !m_ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_terminal >= 0)
            ::close(m_terminal);
    }

    // Turns the event loop and reads the terminal until text has appeared
    // (or the program ended, or the time is up).
    bool waitFor(const QByteArray& text, int timeoutMs = 30000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!screen.contains(text) && !deadline.hasExpired() && readSome())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return screen.contains(text);
    }
    void type(const QByteArray& keys)
    {
        ASSERT_EQ(::write(m_terminal, keys.constData(), size_t(keys.size())), keys.size());
    }
    // Reads to the end and returns the exit code; -1 when it did not exit.
    int finish(int timeoutMs = 30000)
    {
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired() && readSome())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        int status = 0;
        if (::waitpid(m_pid, &status, 0) != m_pid)
            return -1;
        m_ended = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    QByteArray screen;

private:
    // False once the terminal has nothing more to give (the program ended).
    bool readSome()
    {
        pollfd ready{m_terminal, POLLIN, 0};
        if (::poll(&ready, 1, 10) <= 0)
            return true;
        char buffer[4096];
        const ssize_t count = ::read(m_terminal, buffer, sizeof buffer);
        if (count <= 0)
            return false; // EIO: every end of the terminal is closed
        screen.append(buffer, count);
        return true;
    }

    pid_t m_pid = -1;
    int m_terminal = -1;
    bool m_ended = false;
};

TEST(SkyvaneAtATerminal, AsksTheWindowsQuestionAndShowsOneProgressLine)
{
    SlowSink sink(0);
    SkyvaneFolder folder;
    folder.writeSettings({QStringLiteral("MailServer=127.0.0.1"), QStringLiteral("SmtpPort=") + sink.portText(),
                          QStringLiteral("From=sender@example.com"), QStringLiteral("SignOn=tester.example")});
    const QString message = folder.writeMessage(QStringLiteral("m.ems"), QStringLiteral("Hello"), {"Body"});
    const QString firstTwo = folder.writeList(QStringLiteral("two.ema"), {"ann@example.com", "bob@example.com"});
    ASSERT_EQ(folder.run({"send", firstTwo, message}).exitCode, 0);
    const QString all = folder.writeList(QStringLiteral("all.ema"),
                                         {"ann@example.com", "bob@example.com", "cy@example.com"});

    TerminalRun run(folder, {"send", all, message});
    ASSERT_TRUE(run.waitFor("2 recipients already received this message in an earlier run. Skip them? [y/n/c] "))
        << run.screen.constData();
    run.type("maybe\n"); // asked again
    ASSERT_TRUE(run.waitFor("Skip them? [y/n/c] maybe\r\n2 recipients")) << run.screen.constData();
    run.type("y\n");
    EXPECT_EQ(run.finish(), 0) << run.screen.constData();
    EXPECT_EQ(sink.delivered, (QStringList{"ann@example.com", "bob@example.com", "cy@example.com"}));
    EXPECT_TRUE(run.screen.contains("\r\x1b[K1 sent / 0 failed / 0 left")) << run.screen.constData();
    EXPECT_FALSE(run.screen.contains("sent cy@example.com")) << run.screen.constData(); // no line per recipient
}

} // namespace
