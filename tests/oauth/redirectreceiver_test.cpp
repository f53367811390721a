// The loopback listener that takes the browser's answer: one GET of its
// own URI, with its own Host, and nothing after it.
#include "oauth/redirectreceiver.h"

#include "platform/application.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A client that sends raw bytes when its time comes and keeps the answer.
struct RawRequest {
    QByteArray bytes;
    QByteArray response;
    QTcpSocket socket;

    // Returns at once; connecting, sending and reading happen later in an event loop. The handlers
    // hold this object's address, so it must stay where it is while the socket is in use, and
    // bytes must be set before the connection is made.
    void sendTo(quint16 port)
    {
        QObject::connect(&socket, &QTcpSocket::connected, [this] { socket.write(bytes); });
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { response += socket.readAll(); });
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    }
};

// Before any line end has arrived, indexOf gives -1 and left gives an empty array, so a missing
// answer simply fails the comparison.
QByteArray statusLine(const QByteArray& response)
{
    return response.left(response.indexOf("\r\n"));
}

} // namespace

TEST(RedirectReceiver, TakesOneAnswerToItsOwnUriAndRefusesEverythingElse)
{
    RedirectReceiver receiver;
    ASSERT_TRUE(receiver.listen());
    const QUrl uri(receiver.redirectUri());
    ASSERT_EQ(uri.host(), "127.0.0.1");
    const quint16 port = quint16(uri.port());
    // The expected Host includes the port, which is known only once the receiver listens.
    const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(port) + "\r\n";

    // Each row spoils one thing in an otherwise complete request. The last one never ends its
    // header: with the 6 bytes of "GET /?" it is longer than MaxRequestBytes, so its size alone
    // has to bring the refusal.
    const struct {
        const char* name;
        QByteArray request;
        const char* status;
    } refused[] = {
        {"a POST", "POST /?code=c&state=s HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 404 Not Found"},
        {"another path", "GET /favicon.ico HTTP/1.1\r\n" + host + "\r\n", "HTTP/1.1 404 Not Found"},
        {"another host", "GET /?code=c&state=s HTTP/1.1\r\nHost: evil.test:80\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"no host", "GET /?code=c&state=s HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found"},
        {"two hosts", "GET /?code=c&state=s HTTP/1.1\r\n" + host + host + "\r\n", "HTTP/1.1 404 Not Found"},
        {"too long", "GET /?" + QByteArray(RedirectReceiver::MaxRequestBytes, 'x'),
         "HTTP/1.1 431 Request Header Fields Too Large"},
    };
    // Held by pointer, so that the growing vector never moves a request whose handlers point to
    // it.
    std::vector<std::unique_ptr<RawRequest>> requests;
    for (const auto& r : refused) {
        requests.push_back(std::make_unique<RawRequest>());
        requests.back()->bytes = r.request;
        requests.back()->sendTo(port);
    }
    RawRequest answer;
    // In a query + stands for a space and %2B for a plus sign, so the code must come out as "the
    // code+".
    answer.bytes = "GET /?code=the+code%2B&state=s1 HTTP/1.1\r\n" + host + "User-Agent: test\r\n\r\n";
    RawRequest late;
    // The same valid bytes as the answer, so only its lateness can turn this client away.
    late.bytes = answer.bytes;
    QTimer::singleShot(300, [&] { answer.sendTo(port); });
    QTimer::singleShot(600, [&] { late.sendTo(port); });

    // Its event loop also drives all the clients above. The six refused requests must not end the
    // wait; the answer sent after 300 ms does.
    const std::optional<QUrlQuery> query = receiver.waitForAnswer(5000);
    ASSERT_TRUE(query.has_value());
    EXPECT_EQ(query->queryItemValue("code", QUrl::FullyDecoded), "the code+");
    EXPECT_EQ(query->queryItemValue("state"), "s1");
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(statusLine(requests[i]->response), refused[i].status) << refused[i].name;

    // The page and the late client's refusal arrive in the event loop.
    const QDeadlineTimer deadline(5000);
    // UnknownSocketError is what a socket reports before anything has gone wrong, so the loop runs
    // until the late client has failed and the page is complete, or 5 seconds have passed.
    while (!deadline.hasExpired()
           && (late.socket.error() == QAbstractSocket::UnknownSocketError || !answer.response.endsWith("window")))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(statusLine(answer.response), "HTTP/1.1 200 OK");
    EXPECT_TRUE(answer.response.endsWith("\r\n\r\nYou can close this window"));
    EXPECT_TRUE(late.response.isEmpty()); // nothing listens any more
    EXPECT_EQ(late.socket.error(), QAbstractSocket::ConnectionRefusedError);
}

TEST(RedirectReceiver, StopsListeningWhenNoAnswerCameInTime)
{
    RedirectReceiver receiver;
    ASSERT_TRUE(receiver.listen());
    RawRequest silent; // connects and never sends its request
    silent.sendTo(quint16(QUrl(receiver.redirectUri()).port()));
    EXPECT_FALSE(receiver.waitForAnswer(300).has_value());
    QTcpSocket after;
    after.connectToHost(QStringLiteral("127.0.0.1"), quint16(QUrl(receiver.redirectUri()).port()));
    EXPECT_FALSE(after.waitForConnected(1000));
    // The result is ignored because it is also false when the socket is already disconnected; the
    // state below decides.
    silent.socket.waitForDisconnected(1000);
    EXPECT_EQ(silent.socket.state(), QAbstractSocket::UnconnectedState); // dropped, not left open
}

// Closing the main window ends a sign-in that waits for the browser.
TEST(RedirectReceiver, TheProgramClosingEndsTheWait)
{
    RedirectReceiver receiver;
    ASSERT_TRUE(receiver.listen());
    // Fires inside the event loop of the wait. The wait could last 5 minutes, so ending within one
    // shows that closing ended it and not the time limit.
    QTimer::singleShot(100, [] { Application::setTerminating(true); });
    QElapsedTimer waited;
    waited.start();
    EXPECT_FALSE(receiver.waitForAnswer(5 * 60 * 1000).has_value());
    EXPECT_LT(waited.elapsed(), 60 * 1000);
    // The flag belongs to the whole process and would cut short the waits of later tests.
    Application::setTerminating(false);
}
