// The SMTP client against a server whose reply never ends: after the
// greeting, every HELO is answered with "250-" lines without end. The client
// opens one session after the other for a few seconds; each must fail with
// "500 Reply too long" once the reply passes its bound, and the client's
// memory must stay flat however much the server sends. Prints the sessions,
// the bytes the server sent and the resident peak (VmHWM) above the idle
// client.
//
// Usage: endlessreply_bench [seconds, default 5]
#include "bench/procstatus.h"
#include "transport/syncsmtpcli.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A loopback server in a thread of its own, so that it streams while the
// client's thread reads.
class EndlessServer {
public:
    EndlessServer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), size) != 0
            || ::listen(m_listener, 4) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return;
        m_port = ntohs(address.sin_port);
        for (int i = 0; i < 1000; ++i)
            m_lines += "250-this reply goes on and on and on\r\n";
        m_thread = std::thread([this] { serve(); });
    }
    ~EndlessServer()
    {
        m_stop = true;
        ::shutdown(m_listener, SHUT_RDWR); // ends the accept
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_listener);
    }
    EndlessServer(const EndlessServer&) = delete;
    EndlessServer& operator=(const EndlessServer&) = delete;

    quint16 port() const { return m_port; }
    qint64 bytesSent() const { return m_sent; }

private:
    void serve()
    {
        while (!m_stop) {
            const int client = ::accept(m_listener, nullptr, nullptr);
            if (client < 0)
                return;
            stream(client);
            ::close(client);
        }
    }

    // The greeting, then the client's HELO, then lines until the client goes.
    void stream(int client)
    {
        static const char greeting[] = "220 endless.test\r\n";
        ::send(client, greeting, sizeof greeting - 1, MSG_NOSIGNAL);
        char c = 0;
        while (::recv(client, &c, 1, 0) == 1 && c != '\n') {}
        while (!m_stop) {
            const ssize_t sent = ::send(client, m_lines.data(), m_lines.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                return;
            m_sent += sent;
        }
    }

    int m_listener = -1;
    quint16 m_port = 0;
    std::string m_lines;
    std::thread m_thread;
    std::atomic<bool> m_stop = false;
    std::atomic<qint64> m_sent = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    EndlessServer server;
    if (server.port() == 0) {
        std::printf("FAILED: the server did not start\n");
        return 1;
    }
    TSyncSmtpCli client;
    client.Host = QStringLiteral("127.0.0.1");
    client.Port = QString::number(server.port());
    client.SignOn = QStringLiteral("bench.test");

    // One session first, so that the idle figure holds what any session needs.
    client.OpenSessionSync();
    const qint64 idle = statusField("VmRSS:");
    resetPeak();
    const qint64 sentBefore = server.bytesSent();
    int sessions = 0;
    int bounded = 0;
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000) {
        if (!client.OpenSessionSync() && client.ErrorMessage() == QLatin1String("500 Reply too long"))
            ++bounded;
        ++sessions;
    }
    const double elapsed = double(timer.elapsed()) / 1000.0;
    const qint64 peakAboveIdle = statusField("VmHWM:") - idle;
    std::printf("%d sessions in %.1f s, %d ended by \"500 Reply too long\"\n", sessions, elapsed, bounded);
    std::printf("server sent %.1f MB; client peak %.1f MB above the idle client (%.1f MB resident when idle)\n",
                mb(server.bytesSent() - sentBefore), mb(peakAboveIdle), mb(idle));
    return bounded == sessions ? 0 : 1;
}
