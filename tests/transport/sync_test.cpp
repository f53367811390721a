// The blocking calls: whole sessions against a real server (aiosmtpd on
// loopback), and the time limit, the terminating flag and calls from other
// handlers against a scripted one.
#include "clientevents.h"
#include "platform/application.h"
#include "tests/support/scriptedsmtpserver.h"
#include "tests/support/testsupport.h"
#include "tests/support/tlsservers.h"
#include "transport/syncsmtpcli.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>
#include <ctime>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedSmtpServer;
using testsupport::TlsSmtpd;

// The lines of a stored message, without the CR LF that ends the last one.
QByteArrayList linesOf(const QByteArray& message)
{
    // EXPECT and not ASSERT, because an ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(message.endsWith("\r\n"));
    // Splitting at LF leaves the CR on every line but the last, whose CR LF is cut off first:
    // "a\r\nb\r\n" gives "a\r" and "b". The expected header lines below therefore end in "\r".
    return message.chopped(2).split('\n');
}

// Puts CR LF between the lines only; the caller adds the one after the last line.
QByteArray crLfLines(const QByteArrayList& lines)
{
    return lines.join("\r\n");
}

TEST(SyncSmtpCli, SeveralMessagesOnOneSessionArriveAsSent)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    // Lines that go wrong if dots are not stuffed and unstuffed exactly: a lone "." would end the
    // message early, and the others would gain or lose a dot. The empty line must not be taken for
    // the end of the body.
    const QByteArrayList body = {"Hello,", ".", "..two dots", ".x", "", "the end"};
    // Both rounds send to the same server, so its messages add up: 2 rounds of 3 make the 6
    // expected below.
    for (const bool multiThreaded : {false, true}) {
        TSyncSmtpCli client;
        client.MultiThreaded = multiThreaded;
        aim(client, server.port());
        // The spaces around the address must not reach the envelope, where plain "sender@test" is
        // expected. The From header comes from HdrFrom.
        client.FromName = QStringLiteral(" sender@test ");
        client.HdrFrom = QStringLiteral("Sender <sender@test>");
        client.OnGetData = bodyOf(body);
        client.BodyText = btAscii;
        ASSERT_TRUE(client.OpenSessionSync()) << client.ErrorMessage().toStdString();
        // Only recipient and subject change between messages. The sender, the body handler and the
        // session stay, so anything left over from one message would show in the next.
        for (int i = 0; i < 3; ++i) {
            client.RcptName = QStringList{QStringLiteral("r%1@test").arg(i)};
            client.HdrTo = client.RcptName.first();
            client.HdrSubject = QStringLiteral("Message %1").arg(i);
            EXPECT_TRUE(client.SendMailSync()) << client.ErrorMessage().toStdString();
        }
        EXPECT_TRUE(client.QuitSync()) << client.ErrorMessage().toStdString();
    }

    const QList<QByteArray> messages = server.messages();
    const QList<TlsSmtpd::Envelope> envelopes = server.envelopes();
    ASSERT_EQ(messages.size(), 6);
    ASSERT_EQ(envelopes.size(), 6);
    const QRegularExpression date(QStringLiteral(
        "^Date: (Sun|Mon|Tue|Wed|Thu|Fri|Sat), \\d{1,2} (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)"
        " \\d{4} \\d\\d:\\d\\d:\\d\\d [+-]\\d{4}\\r$"));
    const QRegularExpression messageId(QStringLiteral("^Message-ID: <[^<>@\\s]+@test>\\r$"));
    // A set drops duplicates, so six entries at the end mean that no Message-ID was used twice,
    // neither within a session nor by the second client.
    QSet<QByteArray> ids;
    for (int m = 0; m < messages.size(); ++m) {
        const QByteArrayList lines = linesOf(messages[m]);
        // Eight header lines, the blank line and the six body lines: 15 in all.
        ASSERT_EQ(lines.size(), 9 + body.size()) << messages[m].constData();
        // Messages 0 to 2 come from the first client and 3 to 5 from the second, so the remainder
        // gives the recipient: message 4 went to r1@test.
        const QByteArray to = QByteArray("r") + QByteArray::number(m % 3) + "@test";
        EXPECT_EQ(lines.mid(0, 5),
                  QByteArrayList({"From: Sender <sender@test>\r", "To: " + to + "\r",
                                  "Subject: Message " + QByteArray::number(m % 3) + "\r", "Mime-Version: 1.0\r",
                                  "Content-Type: text/plain; charset=\"utf-8\"\r"}));
        EXPECT_EQ(lines[5], "Content-Transfer-Encoding: 7bit\r");
        EXPECT_TRUE(date.match(QString::fromLatin1(lines[6])).hasMatch()) << lines[6].constData();
        EXPECT_TRUE(messageId.match(QString::fromLatin1(lines[7])).hasMatch()) << lines[7].constData();
        ids.insert(lines[7]);
        EXPECT_EQ(lines[8], "\r");
        // The server undid the dot-stuffing: the body is as handed out.
        EXPECT_EQ(messages[m].mid(messages[m].indexOf("\r\n\r\n") + 4), crLfLines(body) + "\r\n");
        EXPECT_EQ(envelopes[m].mailFrom, "sender@test");
        EXPECT_EQ(envelopes[m].rcptTo, QList<QByteArray>({to}));
    }
    EXPECT_EQ(ids.size(), 6);
}

TEST(SyncSmtpCli, WithoutASession)
{
    TSyncSmtpCli client;
    EXPECT_TRUE(client.QuitSync()); // nothing to quit
    EXPECT_FALSE(client.SendMailSync());
    client.RcptName.clear();
    EXPECT_FALSE(client.RcptToSync());
    EXPECT_EQ(client.ErrorMessage(), ""); // refusals leave it as it was
    EXPECT_EQ(client.State(), csReady);

    // Nothing listens on this port, so the connection is refused. No server spoke, yet
    // LastResponse holds the client's own text too.
    aim(client, testsupport::freePort());
    EXPECT_FALSE(client.OpenSessionSync());
    EXPECT_EQ(client.LastResponse(), "500 Connection refused (Winsock error #10061)");
    EXPECT_EQ(client.ErrorMessage(), "500 Connection refused (Winsock error #10061)");
    EXPECT_FALSE(client.Connected());
}

TEST(SyncSmtpCli, ARejectedRecipientFailsTheMessageAndKeepsTheSession)
{
    // The script is strict about order: after the 550 it takes nothing but QUIT, so a DATA sent
    // despite the refusal would make finished() false.
    ScriptedSmtpServer server({"S: 220 mail.test", "C: EHLO client.test", "S: 250 mail.test", "C: MAIL FROM:<a@test>",
                               "S: 250 ok", "C: RCPT TO:<b@test>", "S: 550 no such user", "C: QUIT", "S: 221 bye"});
    TSyncSmtpCli client;
    aim(client, server.port());
    ASSERT_TRUE(client.OpenSessionSync());
    EXPECT_FALSE(client.SendMailSync());
    EXPECT_EQ(client.ErrorMessage(), "550 no such user");
    EXPECT_TRUE(client.Connected());
    EXPECT_TRUE(client.QuitSync()); // the next thing the server saw: DATA was never sent
    EXPECT_TRUE(server.finished()) << server.failure().toStdString();
}

// A server that greets and then never answers.
QStringList silentAfterHelo()
{
    return {"S: 220 mail.test", "C: EHLO client.test"};
}

TEST(SyncSmtpCli, TheTimeLimitAbortsAServerThatStopsAnsweringWithoutSpinning)
{
    for (const bool multiThreaded : {false, true}) {
        ScriptedSmtpServer server(silentAfterHelo());
        TSyncSmtpCli client;
        aim(client, server.port());
        // In seconds, as the 950 ms checked below shows.
        client.Timeout = 1;
        client.MultiThreaded = multiThreaded;
        QElapsedTimer elapsed;
        elapsed.start();
        // Processor time, not time passed: a wait that sleeps adds next to nothing to it, while
        // the elapsed timer runs on.
        const std::clock_t cpuBefore = std::clock();
        EXPECT_FALSE(client.OpenSessionSync());
        const double cpuSeconds = double(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
        // 950 and not 1000 leaves room for a timer that fires slightly early; Qt's coarse timers
        // may be off by 5%, here 50 ms.
        EXPECT_GE(elapsed.elapsed(), 950);
        // A spinning wait would use the whole second.
        EXPECT_LT(cpuSeconds, 0.3) << "multiThreaded " << multiThreaded;
        EXPECT_EQ(client.ErrorMessage(), "426 Timeout");
        EXPECT_EQ(client.StatusCode(), 426);
        // The client's 426 goes to ErrorMessage and StatusCode only; the last response is still
        // the greeting, the one line the server sent.
        EXPECT_EQ(client.LastResponse(), "220 mail.test");
        EXPECT_FALSE(client.Connected());
        EXPECT_EQ(client.State(), csReady);
    }
}

// Sets the terminating flag after ms, and clears it again at the end.
struct TerminatingAfter {
    QObject timerOwner; // a timer that has not fired yet dies with it
    explicit TerminatingAfter(int ms)
    {
        QTimer::singleShot(ms, &timerOwner, [] { Application::setTerminating(true); });
    }
    // The flag belongs to the whole application. Left set, it would end the waits of the tests
    // that run after this one.
    ~TerminatingAfter() { Application::setTerminating(false); }
};

TEST(SyncSmtpCli, WithoutATimeLimitTheWaitEndsWhenTheApplicationTerminates)
{
    ScriptedSmtpServer server(silentAfterHelo());
    TSyncSmtpCli client;
    aim(client, server.port());
    // Zero means no time limit, so only the terminating flag can end this wait.
    client.Timeout = 0;
    // The timer can fire only while events are handled, so the flag is set from inside the
    // blocking call, 300 ms into a wait for a reply that never comes.
    const TerminatingAfter closing(300);
    EXPECT_FALSE(client.OpenSessionSync());
    EXPECT_EQ(client.ErrorMessage(), "426 Timeout");
    EXPECT_FALSE(client.Connected());
}

TEST(SyncSmtpCli, OtherHandlersRunDuringTheWait)
{
    // A request from another handler is refused; the waiting call goes on.
    {
        // The pause holds back the reply to EHLO for 300 ms, so that the timer at 100 ms fires
        // while the call is still waiting.
        ScriptedSmtpServer server({"S: 220 mail.test", "C: EHLO client.test", "W: 300", "S: 250 mail.test"});
        TSyncSmtpCli client;
        aim(client, server.port());
        QString refusal;
        QTimer::singleShot(100, &client, [&] {
            // The exception has to be caught in the handler itself, since Qt does not support
            // exceptions that pass through its event loop.
            try {
                client.MailFrom();
            } catch (const SmtpException& e) {
                refusal = e.text();
            }
        });
        EXPECT_TRUE(client.OpenSessionSync()) << client.ErrorMessage().toStdString();
        EXPECT_EQ(refusal, "SMTP component not ready");
    }
    // Abort from another handler ends the waiting call, even without a time limit.
    {
        ScriptedSmtpServer server(silentAfterHelo());
        TSyncSmtpCli client;
        aim(client, server.port());
        client.Timeout = 0;
        // With a silent server and no time limit, nothing but this Abort lets the blocking call
        // return.
        QTimer::singleShot(200, &client, [&] { client.Abort(); });
        EXPECT_FALSE(client.OpenSessionSync());
        EXPECT_EQ(client.State(), csReady);
        EXPECT_FALSE(client.Connected());
    }
}

} // namespace
