// The socket's data transfer: against a peer that stops reading, what the
// system cannot take at once waits, and goes out whole and in order when
// the peer reads again; data sent from a handler of received data is
// answered once that handler has returned.
#include "transport/qtclientsocket.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A listener on 127.0.0.1 that accepts only when told to, with a small
// receive buffer: until then the system holds what the client sends, and
// soon takes no more.
class SilentPeer {
public:
    SilentPeer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 4096;
        ::setsockopt(m_listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ::listen(m_listener, 1);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~SilentPeer()
    {
        if (m_connection >= 0)
            ::close(m_connection);
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

    // Accepts the client and reads what has come, without blocking.
    void read()
    {
        if (m_connection < 0) {
            m_connection = ::accept(m_listener, nullptr, nullptr);
            ::fcntl(m_connection, F_SETFL, O_NONBLOCK);
        }
        char buffer[65536];
        for (ssize_t n; (n = ::recv(m_connection, buffer, sizeof buffer, 0)) > 0;)
            received.append(buffer, n);
    }

    // Accepts the client if need be and sends it bytes.
    void write(const QByteArray& bytes)
    {
        read();
        ::send(m_connection, bytes.constData(), size_t(bytes.size()), 0);
    }

    QByteArray received;

private:
    int m_listener = -1;
    int m_connection = -1;
    quint16 m_port = 0;
};

// Turns the event loop until done() holds, at most ms.
template <class F> bool turnUntil(F done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Connects the socket to the peer, turning the event loop until it has.
void connectTo(const SilentPeer& peer, QtClientSocket& socket)
{
    int connected = -1;
    socket.OnSessionConnected = [&](int error) { connected = error; };
    socket.Addr = QStringLiteral("127.0.0.1");
    socket.Port = QString::number(peer.port());
    socket.Connect();
    ASSERT_TRUE(turnUntil([&] { return connected != -1; }, 5000));
    socket.OnSessionConnected = nullptr;
    ASSERT_EQ(connected, 0);
}

TEST(QtClientSocket, DataForAPeerThatStopsReadingWaitsAndArrivesWholeAndInOrder)
{
    SilentPeer peer;
    QtClientSocket socket;
    ASSERT_NO_FATAL_FAILURE(connectTo(peer, socket));

    // 32 MB in lines of 1,000 bytes: far more than the system buffers on
    // both sides hold.
    constexpr int Lines = 32 * 1024;
    QByteArray expected;
    int nextLine = 0;
    bool inSend = false;
    bool answeredInsideSend = false;
    const auto sendLine = [&] {
        QByteArray line = QByteArray::number(nextLine++).leftJustified(998, '.');
        line += "\r\n";
        expected += line;
        inSend = true;
        socket.Send(line.constData(), line.size());
        inSend = false;
    };
    // A timer that ticks once each pass of the event loop counts the lines
    // answered in one pass: no more than a batch of 16 KB.
    int passes = 0;
    int linesInPass = 0;
    int mostLinesInAPass = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        ++passes;
        linesInPass = 0;
    });
    ticker.start(0);
    socket.OnDataSent = [&](int) {
        answeredInsideSend = answeredInsideSend || inSend;
        mostLinesInAPass = std::max(mostLinesInAPass, ++linesInPass);
        if (nextLine < Lines)
            sendLine();
    };
    sendLine();

    // The peer reads nothing: the transfer stalls short of the end.
    int stalledAt = -1;
    turnUntil(
        [&] {
            const int before = nextLine;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            stalledAt = nextLine == before ? nextLine : -1;
            return stalledAt != -1;
        },
        10000);
    EXPECT_GT(stalledAt, 0);
    EXPECT_LT(stalledAt, Lines);
    EXPECT_GT(passes, 10);

    // Once the peer reads, everything arrives, byte for byte.
    const qsizetype total = qsizetype(Lines) * 1000;
    EXPECT_TRUE(turnUntil(
        [&] {
            peer.read();
            return peer.received.size() >= total;
        },
        15000));
    EXPECT_EQ(nextLine, Lines);
    EXPECT_TRUE(peer.received == expected) << "received " << peer.received.size() << " of " << expected.size();
    EXPECT_FALSE(answeredInsideSend);
    EXPECT_LE(mostLinesInAPass, 17) << "the event loop turns between batches";
    socket.OnDataSent = nullptr;
    socket.Abort();
}

// Data a handler of received data sends (the message after a go-ahead) is
// answered after that handler has returned, and reaches the peer.
TEST(QtClientSocket, DataSentFromAReceiveHandlerIsAnsweredAfterTheHandler)
{
    SilentPeer peer;
    QtClientSocket socket;
    ASSERT_NO_FATAL_FAILURE(connectTo(peer, socket));

    bool inHandler = false;
    bool answeredInsideHandler = false;
    int linesLeft = 3;
    socket.OnDataSent = [&](int) {
        answeredInsideHandler = answeredInsideHandler || inHandler;
        if (--linesLeft > 0)
            socket.Send("line\r\n", 6);
    };
    socket.OnDataAvailable = [&] {
        char buffer[64];
        while (socket.Receive(buffer, sizeof buffer) > 0) {}
        inHandler = true;
        socket.Send("line\r\n", 6);
        inHandler = false;
    };
    peer.write("354 go ahead\r\n");
    EXPECT_TRUE(turnUntil(
        [&] {
            peer.read();
            return peer.received.size() >= 18;
        },
        5000));
    EXPECT_EQ(peer.received, "line\r\nline\r\nline\r\n");
    EXPECT_EQ(linesLeft, 0);
    EXPECT_FALSE(answeredInsideHandler);
    socket.OnDataSent = nullptr;
    socket.Abort();
}

} // namespace
