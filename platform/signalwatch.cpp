#include "signalwatch.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_writeEnd = -1;
std::atomic_flag g_requested; // lock-free, so the handler may use it

extern "C" void onEndRequest(int signalNumber)
{
    if (g_requested.test_and_set()) {
        // The second request: the default action ends the program as soon
        // as this handler returns and unblocks the signal.
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
        return;
    }
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    if (::write(g_writeEnd, &number, 1) < 0) {
        // Nothing to do: a full pair already holds a request.
    }
    errno = savedErrno;
}

} // namespace

SignalWatch::SignalWatch(std::span<const int> signalNumbers, std::function<void(int)> onRequest)
    : m_onRequest(std::move(onRequest))
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, m_sockets) != 0)
        return; // no watch: the signals keep their actions
    g_writeEnd = m_sockets[1];
    g_requested.clear();
    m_notifier = std::make_unique<QSocketNotifier>(m_sockets[0], QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readRequests(); });

    struct sigaction action = {};
    action.sa_handler = onEndRequest;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int number : signalNumbers)
        sigaddset(&action.sa_mask, number); // one handler at a time
    for (const int number : signalNumbers) {
        struct sigaction earlier = {};
        if (::sigaction(number, nullptr, &earlier) != 0 || earlier.sa_handler == SIG_IGN)
            continue;
        if (::sigaction(number, &action, nullptr) == 0)
            m_earlier.emplace_back(number, earlier);
    }
}

SignalWatch::~SignalWatch()
{
    for (const auto& [number, earlier] : m_earlier)
        ::sigaction(number, &earlier, nullptr);
    m_notifier.reset();
    g_writeEnd = -1;
    for (const int socket : m_sockets)
        if (socket >= 0)
            ::close(socket);
}

void SignalWatch::readRequests()
{
    unsigned char numbers[16];
    ssize_t count;
    while ((count = ::read(m_sockets[0], numbers, sizeof numbers)) > 0)
        for (ssize_t i = 0; i < count; ++i)
            m_onRequest(numbers[i]);
}
