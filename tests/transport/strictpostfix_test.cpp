// The strict Postfix the window tests send to is strict indeed: it refuses
// the mail and greetings large receivers refuse, and takes the rest. Spoken
// to line by line, so that nothing of the client shapes the dialogue.
#include "tests/support/strictpostfix.h"
#include "transport/syncsmtpcli.h"

#include <QDeadlineTimer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

using testsupport::StrictPostfix;

// One SMTP session on a plain socket.
class Session {
public:
    // Only starts the connection. The first reply() waits for it to be made, so that call must
    // come before any say(): it takes the greeting.
    explicit Session(quint16 port) { m_socket.connectToHost(QStringLiteral("127.0.0.1"), port); }

    // The server's next reply, all its lines; empty when none came in time.
    QByteArray reply()
    {
        QByteArray text;
        // One limit of 10 s for the whole reply: each wait gets only what is left of it, so a
        // server that trickles out lines cannot stretch it.
        const QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired()) {
            // Buffered lines are taken before waiting. One read may bring several lines, and a
            // wait for new data would then block although the reply is already here.
            if (!m_socket.canReadLine() && !m_socket.waitForReadyRead(int(deadline.remainingTime())))
                break;
            while (m_socket.canReadLine()) {
                const QByteArray line = m_socket.readLine();
                text += line;
                // In SMTP a hyphen after the three digits means that more lines follow: "250-SIZE"
                // goes on, "250 DSN" ends the reply. A line under four bytes counts as the last,
                // which also keeps the index in range.
                if (line.size() < 4 || line[3] != '-')
                    return text;
            }
        }
        // After a timeout or a closed connection this may be the first part of a reply whose last
        // line never came.
        return text;
    }

    // Adds the line end itself, so a whole message can be passed as one line: with its last
    // "\r\n." the added CR LF makes up the end-of-data mark, and the reply is the verdict on the
    // message.
    QByteArray say(const QByteArray& line)
    {
        m_socket.write(line + "\r\n");
        return reply();
    }

private:
    QTcpSocket m_socket;
};

TEST(StrictPostfix, RefusesWhatLargeReceiversRefuse)
{
    const QString unavailable = StrictPostfix::unavailableReason();
    // A machine where Postfix cannot be used skips the test instead of failing it. This is asked
    // before the server object is made.
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    StrictPostfix postfix;
    ASSERT_TRUE(postfix.running()) << postfix.failure().toStdString();

    // Stops inside the Subject field. Each mail case adds the rest of the subject, the blank line
    // and the text, so the cases differ only in where the 8-bit bytes stand.
    const QByteArray body = "From: <a@example.com>\r\nTo: <b@example.org>\r\nSubject: ";
    // A bad greeting name is not refused at EHLO: the two cases for it expect EHLO and MAIL to
    // pass and the 501 or 504 to come at RCPT. A missing greeting shows at MAIL.
    const struct Case {
        const char* what;
        QByteArrayList lines; // the last one's reply is the one looked at
        QByteArray replyCode;
    } cases[] = {
        {"a valid greeting", {"EHLO tester.example", "MAIL FROM:<a@example.com>", "RCPT TO:<b@example.org>"}, "250"},
        {"an address literal", {"EHLO [127.0.0.1]", "MAIL FROM:<a@example.com>", "RCPT TO:<b@example.net>"}, "250"},
        {"a person's name", {"EHLO Your full name", "MAIL FROM:<a@example.com>", "RCPT TO:<b@example.org>"}, "501"},
        {"a name without a dot", {"EHLO tester", "MAIL FROM:<a@example.com>", "RCPT TO:<b@example.org>"}, "504"},
        {"no greeting", {"MAIL FROM:<a@example.com>"}, "503"},
        {"an envelope without brackets", {"EHLO tester.example", "MAIL FROM:a@example.com"}, "501"},
        {"a domain outside the test ones",
         {"EHLO tester.example", "MAIL FROM:<a@example.com>", "RCPT TO:<b@other.test>"},
         "554"},
        {"7-bit mail",
         {"EHLO tester.example", "MAIL FROM:<a@example.com>", "RCPT TO:<b@example.org>", "DATA",
          body + "Cafe\r\n\r\nCafe\r\n."},
         "250"},
        {"8-bit data in a header",
         {"EHLO tester.example", "MAIL FROM:<a@example.com>", "RCPT TO:<b@example.org>", "DATA",
          body + "Caf\xc3\xa9\r\n\r\nCafe\r\n."},
         "550"},
        {"an 8-bit body not declared",
         {"EHLO tester.example", "MAIL FROM:<a@example.com>", "RCPT TO:<b@example.org>", "DATA",
          body + "Cafe\r\n\r\nCaf\xc3\xa9\r\n."},
         "550"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new connection for each case, so that no greeting or open transaction carries over
        // from the one before.
        Session session(postfix.port());
        // The greeting has to be read first. Left in the buffer, it would be taken for the reply
        // to EHLO, and every later reply would be off by one.
        ASSERT_TRUE(session.reply().startsWith("220 "));
        QByteArray last;
        for (qsizetype i = 0; i < c.lines.size(); ++i) {
            last = session.say(c.lines[i]);
            if (i + 1 < c.lines.size()) {
                // 3xx is let through for the 354 that answers DATA. A refusal before the last line
                // would mean that the case tests something other than what it names.
                ASSERT_TRUE(last.startsWith('2') || last.startsWith('3'))
                    << c.lines[i].constData() << ": " << last.constData();
            }
        }
        EXPECT_TRUE(last.startsWith(c.replyCode)) << last.constData();
        session.say("QUIT");
    }
    // Three cases end in 250, but the first two stop after RCPT and hand over no message, and the
    // two 8-bit mails are refused after their data.
    EXPECT_EQ(postfix.waitForDelivered(1).size(), 1); // the 7-bit mail
}

// One transaction to four recipients, two of which Postfix refuses (for
// good, for now): each has Postfix's own answer, as its log gives it,
// whether the commands go together or one by one.
TEST(StrictPostfix, EachRecipientOfATransactionHasItsOwnAnswer)
{
    const QString unavailable = StrictPostfix::unavailableReason();
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    // The refused addresses stand between two accepted ones, so an answer credited to the wrong
    // recipient shows. The last one must be accepted for SendMailSync to return true below.
    const QStringList recipients = {"reader0@example.com", "gone0@example.net", "later0@example.org",
                                    "reader1@example.org"};
    for (const bool pipelining : {true, false}) {
        SCOPED_TRACE(pipelining ? "PIPELINING" : "step by step");
        // The rules are keyed by "gone" and "later", without the digit that the addresses gone0
        // and later0 carry.
        StrictPostfix postfix({{{QStringLiteral("gone"), "550 5.1.1 No such user here"},
                                {QStringLiteral("later"), "451 4.2.0 Greylisted for now"}},
                               pipelining});
        ASSERT_TRUE(postfix.running()) << postfix.failure().toStdString();
        TSyncSmtpCli client;
        client.Host = QStringLiteral("127.0.0.1");
        client.Port = postfix.portText();
        client.SignOn = QStringLiteral("tester.example");
        client.FromName = client.HdrFrom = QStringLiteral("sender@example.com");
        client.HdrTo = recipients.first();
        client.RcptName = recipients;
        client.BodyText = btAscii;
        ASSERT_TRUE(client.OpenSessionSync()) << client.ErrorMessage().toStdString();
        EXPECT_EQ(client.Capabilities().pipelining, pipelining);
        EXPECT_TRUE(client.SendMailSync()) << client.ErrorMessage().toStdString(); // the last one was taken
        client.QuitSync();
        // Two of the four recipients are accepted, so two deliveries are awaited before the log is
        // read for verdicts.
        ASSERT_EQ(postfix.waitForDelivered(2).size(), 2) << postfix.log().toStdString();

        const QHash<QString, QString> verdicts = postfix.recipientVerdicts(recipients.size());
        const QList<TSmtpRcptResult> outcomes = client.Recipients();
        ASSERT_EQ(outcomes.size(), recipients.size());
        for (const TSmtpRcptResult& r : outcomes) {
            SCOPED_TRACE(r.Address.toStdString());
            // An address missing from the log gives an empty verdict. That goes to the else branch
            // and fails there, since the code and status put together are never empty.
            const QString verdict = verdicts.value(r.Address);
            if (verdict == QLatin1String("sent")) {
                EXPECT_EQ(r.Outcome, roSent);
                EXPECT_EQ(r.Code, 250);
                EXPECT_EQ(r.Status, "2.0.0");
            } else {
                // A refusal's verdict is code and status: 550 and "5.1.1" make "550 5.1.1". Its
                // first digit tells the outcome, so "451 4.2.0" has to be roDeferred.
                EXPECT_EQ(QString::number(r.Code) + QLatin1Char(' ') + r.Status, verdict);
                EXPECT_EQ(r.Outcome, verdict.startsWith('4') ? roDeferred : roRefused);
                EXPECT_TRUE(r.Text.startsWith(r.Status + " <" + r.Address + ">: Recipient address rejected"))
                    << r.Text.toStdString();
            }
        }
        // Pins the verdicts themselves. The loop only compares client and log, and would also pass
        // if both said "sent" for everyone.
        EXPECT_EQ(verdicts.value(QStringLiteral("gone0@example.net")), "550 5.1.1");
        EXPECT_EQ(verdicts.value(QStringLiteral("later0@example.org")), "451 4.2.0");
    }
}

} // namespace
