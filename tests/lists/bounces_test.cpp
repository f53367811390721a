// The bounce reader over real delivery reports of the common mail systems
// and over messages that are none (tests/lists/data/bounces, see its
// README for where they come from).
#include "lists/bounceforms.h"
#include "lists/bounces.h"
#include "platform/fileio.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using bounces::Kind;
using bounces::MessageType;

QByteArray sample(const char* name)
{
    return fileio::readFile(QStringLiteral(BOUNCE_DATA "/") + QLatin1String(name), qsizetype(1) << 20);
}

// "hard a@example.com 5.1.1" for each bounce, in the report's order.
QStringList found(const bounces::Reading& reading)
{
    QStringList lines;
    for (const bounces::Bounce& bounce : reading.bounces)
        lines.append((bounce.kind == Kind::Hard ? QStringLiteral("hard ") : QStringLiteral("soft ")) + bounce.address
                     + QLatin1Char(' ') + bounce.status);
    return lines;
}

struct Case {
    const char* file;
    MessageType type;
    QStringList bounces;
};

// Hard for a permanent failure, soft for a delay, a full mailbox or a 4.x.x
// status, nothing at all for an auto-reply or ordinary mail.
TEST(BounceReading, RealMessagesOfEachMailSystem)
{
    const Case cases[] = {
        // RFC 3464 reports
        {"rfc3464-26.eml", MessageType::DeliveryReport, {"hard kijitora@example.or.jp 5.1.1"}},
        {"rfc3464-07.eml", MessageType::DeliveryReport, {"soft kijitora@example.net 4.4.0"}},
        {"rfc3464-09.eml", MessageType::DeliveryReport, {"soft kijitora-nyaaaaaan@example.co.jp 4.3.0"}},
        {"rfc3464-28.eml", MessageType::DeliveryReport, {}}, // "delivered": a success notice
        // A report that names its recipient has the last word, whatever its text quotes
        {"own-delivered-report.eml", MessageType::DeliveryReport, {}},
        // Postfix
        {"lhost-postfix-02.eml",
         MessageType::DeliveryReport,
         {"hard filtered@example.co.jp 5.2.1", "hard userunknown@example.co.jp 5.1.1"}},
        {"lhost-postfix-13.eml",
         MessageType::DeliveryReport,
         {"hard kijitora@example.jp 5.2.1", "soft noraneko@example.jp 5.2.2"}}, // 5.2.2: a full mailbox
        {"lhost-postfix-08.eml", MessageType::DeliveryReport, {"soft kijitora@example.com 4.4.1"}},
        {"lhost-postfix-05.eml", MessageType::DeliveryReport, {"soft kijitora@example.org 4.1.1"}},
        // Sendmail
        {"lhost-sendmail-01.eml", MessageType::DeliveryReport, {"hard userunknown@bouncehammer.jp 5.1.1"}},
        {"lhost-sendmail-02.eml",
         MessageType::DeliveryReport,
         {"hard userunknown@example.org 5.1.1", "hard filtered@example.com 5.2.1"}},
        {"lhost-sendmail-15.eml", MessageType::DeliveryReport, {"hard kijitora@example.org 5.1.2"}},
        // Its MIME headers lost: the report's fields in the text
        {"lhost-sendmail-54.eml", MessageType::DeliveryReport, {"soft kijitora@neko.example.jp 4.4.7"}},
        // qmail: its fixed "<address>:" form, no report
        {"lhost-qmail-01.eml", MessageType::DeliveryReport, {"hard kijitora@example.ne.jp 5.5.0"}},
        {"lhost-qmail-06.eml", MessageType::DeliveryReport, {"soft kijitora@example.jp 4.2.2"}},
        // Exim: the indented addresses below "failed:"
        {"lhost-exim-01.eml", MessageType::DeliveryReport, {"hard kijitora@example.ed.jp 5.7.0"}},
        {"lhost-exim-02.eml",
         MessageType::DeliveryReport,
         {"hard kijitora@example.jp 5.1.1", "hard sabatora@example.jp 5.2.1"}},
        {"lhost-exim-05.eml", MessageType::DeliveryReport, {"hard kijitora@neko.example.co.jp 5.1.1"}},
        // Exchange and Microsoft 365
        {"lhost-office365-02.eml", MessageType::DeliveryReport, {"hard kijitora@example.onmicrosoft.com 5.1.1"}},
        {"lhost-outlook-01.eml", MessageType::DeliveryReport, {"soft kijitora@example.jp 5.2.2"}},
        {"lhost-exchange2007-01.eml", MessageType::DeliveryReport, {"hard mikeneko@example.co.jp 5.1.1"}},
        {"lhost-exchange2003-02.eml",
         MessageType::DeliveryReport,
         {"hard kijitora@example.co.jp ", "hard mikeneko@example.co.jp "}}, // its words: "did not reach"
        {"rhost-microsoft-01.eml", MessageType::DeliveryReport, {"hard kijitora@example.com 5.7.606"}},
        // Gmail and Google
        {"lhost-gmail-01.eml", MessageType::DeliveryReport, {"hard userunknown@example.jp 5.1.1"}},
        {"lhost-gmail-04.eml", MessageType::DeliveryReport, {"hard kijitora@example.com 5.7.1"}},
        {"rhost-google-01.eml", MessageType::DeliveryReport, {"hard shironeko@example.ne.jp 5.2.1"}},
        // Postfix's notice under a boundary none of its parts uses: the text before them
        {"rhost-google-02.eml", MessageType::DeliveryReport, {"hard neko-nyaan@example.org 5.1.1"}},
        // Yahoo
        {"lhost-yahoo-01.eml", MessageType::DeliveryReport, {"hard kijitora@example.org 5.1.1"}},
        {"lhost-yahoo-02.eml", MessageType::DeliveryReport, {"soft kijitora@example.ed.jp 5.2.2"}},
        // OpenSMTPD, DragonFly
        {"lhost-opensmtpd-06.eml", MessageType::DeliveryReport, {"soft nekochan@libsisimai.org 4.4.7"}},
        {"lhost-dragonfly-01.eml", MessageType::DeliveryReport, {"hard pseudo-local-part@google.example.com 5.7.26"}},
        // No address named: the recipient this program's List-Unsubscribe names
        {"own-list-unsubscribe.eml",
         MessageType::DeliveryReport,
         {QString::fromUtf8("hard zoë+news@reader.example 5.1.1")}},
        // Auto-replies (RFC 3834 and others), never a bounce, whatever they quote
        {"rfc3834-01.eml", MessageType::AutoReply, {}},
        {"rfc3834-02.eml", MessageType::AutoReply, {}},
        {"rfc3834-04.eml", MessageType::AutoReply, {}},
        {"rb-issue-368-bug.eml", MessageType::AutoReply, {}},
        {"own-autoreply-quoting-a-bounce.eml", MessageType::AutoReply, {}},
        {"own-autoreply-from-postmaster.eml", MessageType::AutoReply, {}}, // a mail system's sender, "Out of Office"
        // Ordinary mail
        {"is-not-bounce-01.eml", MessageType::Ordinary, {}},
        {"is-not-bounce-02.eml", MessageType::Ordinary, {}},
        {"own-reply-quoting-a-report.eml", MessageType::Ordinary, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const bounces::Reading reading = bounces::read(sample(c.file));
        EXPECT_EQ(reading.type, c.type);
        EXPECT_EQ(found(reading), c.bounces);
    }
}

TEST(BounceReading, TheDiagnosticIsOneShortLineAndTheDayIsTheMessages)
{
    const bounces::Reading reading = bounces::read(sample("lhost-exim-05.eml"));
    ASSERT_EQ(reading.bounces.size(), 1);
    const QString& diagnostic = reading.bounces[0].diagnostic;
    EXPECT_FALSE(diagnostic.isEmpty());
    EXPECT_LE(diagnostic.size(), bounces::kMaxDiagnostic);
    EXPECT_FALSE(diagnostic.contains(QLatin1Char('\n')) || diagnostic.contains(QLatin1Char('\t')));
    EXPECT_EQ(bounces::read(sample("own-list-unsubscribe.eml")).date, QDate(2026, 12, 29));
}

// What no parser makes a message of reads as ordinary mail, never a crash.
TEST(BounceReading, BrokenInputNamesNobody)
{
    const QByteArray deep = QByteArray("Content-Type: multipart/mixed; boundary=x\n\n--x\n").repeated(200);
    for (const QByteArray& bytes : {QByteArray(), QByteArray("\0\0\0", 3), QByteArray("no headers at all"), deep,
                                    QByteArray("From: MAILER-DAEMON@x.example\n\n<not an address>:\n")}) {
        const bounces::Reading reading = bounces::read(bytes);
        EXPECT_TRUE(reading.bounces.isEmpty());
    }
}

TEST(BounceForms, StatusesAndTheListUnsubscribeRecipient)
{
    using bounces::forms::listUnsubscribeRecipient;
    using bounces::forms::statusIn;
    EXPECT_EQ(statusIn(u"remote host 192.0.2.32 said: 550 Unknown user"), "550");
    EXPECT_EQ(statusIn(u"said: 550-5.1.1 The email account does not exist"), "5.1.1");
    EXPECT_EQ(statusIn(u". (#5.5.0)"), "5.5.0");
    EXPECT_EQ(statusIn(u"24 Apr 2013 00:00:00 +0900, 192.0.2.45"), "");
    EXPECT_EQ(listUnsubscribeRecipient(u"<mailto:n@x.example?subject=UNSUBSCRIBE%20a%40b.example>, <https://x>"),
              "a@b.example");
    EXPECT_EQ(listUnsubscribeRecipient(u"<mailto:n@x.example?subject=UNSUBSCRIBE%20not%20one>"), "");
    EXPECT_EQ(listUnsubscribeRecipient(u"<https://x.example/u?a=b@c.example>"), "");
}

} // namespace
