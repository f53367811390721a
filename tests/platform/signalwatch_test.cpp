// The watch over the signals that ask the program to end, in this process:
// the first request reaches the event loop; what was ignored stays ignored;
// the earlier actions come back. (A second request ends the process: the
// main window's tests show it in a process of their own.)
#include "platform/signalwatch.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <signal.h> // NOLINT(modernize-deprecated-headers): POSIX's kill(), raise() and signal sets

namespace {

volatile sig_atomic_t g_earlierHandlerRan = 0;

extern "C" void earlierHandler(int)
{
    g_earlierHandlerRan = 1;
}

// Sets a signal's action for the life of the object.
class ScopedAction {
public:
    ScopedAction(int number, void (*handler)(int)) : m_number(number)
    {
        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset(&action.sa_mask);
        sigaction(number, &action, &m_earlier);
    }
    ~ScopedAction() { sigaction(m_number, &m_earlier, nullptr); }

private:
    int m_number;
    struct sigaction m_earlier = {};
};

TEST(SignalWatch, ARequestIsHandedToTheEventLoopAndTheEarlierActionComesBack)
{
    const ScopedAction earlier(SIGTERM, earlierHandler);
    g_earlierHandlerRan = 0;
    {
        QList<int> requests;
        const SignalWatch watch(SignalWatch::kEndRequests, [&](int number) { requests.append(number); });
        ::raise(SIGTERM);
        EXPECT_EQ(requests, QList<int>{}); // not inside the handler
        EXPECT_TRUE(QTest::qWaitFor([&] { return !requests.isEmpty(); }, 2000));
        EXPECT_EQ(requests, QList<int>{SIGTERM});
        EXPECT_EQ(g_earlierHandlerRan, 0);
    }
    ::raise(SIGTERM);
    EXPECT_EQ(g_earlierHandlerRan, 1);
}

// As under nohup, or in a background job of a shell.
TEST(SignalWatch, ASignalIgnoredBeforeStaysIgnored)
{
    const ScopedAction ignored(SIGHUP, SIG_IGN);
    QList<int> requests;
    const SignalWatch watch(SignalWatch::kEndRequests, [&](int number) { requests.append(number); });
    ::raise(SIGHUP);
    QTest::qWait(50);
    EXPECT_EQ(requests, QList<int>{});
}

} // namespace
