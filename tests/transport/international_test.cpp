// The greeting's name, the HELO fallback, international addresses (IDNA and
// SMTPUTF8) and the header texts, against the in-memory server.
#include "tests/support/memorysocket.h"
#include "tests/transport/clientevents.h"
#include "transport/customsmtpclient.h"
#include "transport/headertext.h"
#include "transport/heloname.h"
#include "transport/quotedprintable.h"

#include <gtest/gtest.h>

namespace {

using Done = std::pair<TSmtpRequest, quint16>;

// Each test hands openSession its own EHLO reply, and so decides which extensions the client
// believes it was offered.
class InternationalTest : public ::testing::Test, protected MemoryClient {
protected:
    // The greeting and the EHLO reply go in as two separate sends, the second answering the EHLO
    // that the first one draws out. A failed ASSERT here only returns from this helper; the
    // calling test carries on.
    void openSession(const QByteArray& ehloReply)
    {
        client.OpenSession();
        socket->settle();
        serverSends("220 mail.test\r\n");
        serverSends(ehloReply);
        ASSERT_EQ(events.done.last(), Done(rqOpenSession, 0));
    }
};

TEST(HeloName, TheSignOnTextOnlyWhenItIsADomainOrAnAddressLiteral)
{
    // The rejected texts each break a different rule: blanks, a single label, a leading hyphen, an
    // IPv4 address without brackets, and brackets around only three numbers. A domain with
    // non-ASCII letters is accepted, but comes back in its xn-- form.
    const struct Case {
        QString signOn, hostName, expected;
    } cases[] = {
        {"mail.example.org", "host.lan", "mail.example.org"},
        {"[192.0.2.7]", "host.lan", "[192.0.2.7]"},
        {"[IPv6:2001:db8::1]", "host.lan", "[IPv6:2001:db8::1]"},
        {"bücher.example", "host.lan", "xn--bcher-kva.example"},
        {"Your full name", "host.lan", "host.lan"},
        {"tester", "host.lan", "host.lan"},
        {"-bad.example", "host.lan", "host.lan"},
        {"1.2.3.4", "host.lan", "host.lan"},
        {"[1.2.3]", "host.lan", "host.lan"},
        {"", "host.lan", "host.lan"},
        {"Your full name", "vm", "[127.0.0.1]"},
        {"", "", "[127.0.0.1]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(heloname::choose(c.signOn, c.hostName, QStringLiteral("127.0.0.1")), c.expected)
            << c.signOn.toStdString();
    // Three colons in a row are right: the tag "IPv6:" is followed by the address "::1" unchanged.
    EXPECT_EQ(heloname::addressLiteral(QStringLiteral("::1")), "[IPv6:::1]");
}

// EHLO opens a session with no security and no user too; HELO follows only
// a refusal of the command itself.
TEST_F(InternationalTest, EhloFirstAndHeloAfterARefusal)
{
    // Neither this text nor the host name "vm" can be used, so both commands below must carry the
    // address literal.
    client.SignOn = QStringLiteral("Your full name");
    socket->hostName = QStringLiteral("vm");
    client.OpenSession();
    socket->settle();
    serverSends("220 mail.test\r\n");
    serverSends("502 what?\r\n");
    serverSends("250 mail.test\r\n");
    // The refused EHLO raises no event of its own; the request is reported once, after HELO is
    // accepted.
    EXPECT_EQ(events.done, QList<Done>({{rqOpenSession, 0}}));
    EXPECT_EQ(socket->sentLines(), QByteArrayList({"EHLO [127.0.0.1]", "HELO [127.0.0.1]"}));
    EXPECT_FALSE(client.Capabilities().esmtp);
}

TEST_F(InternationalTest, UnicodeDomainsGoAsALabels)
{
    // No SMTPUTF8 is offered, and none is needed: both local parts are ASCII and the domains can
    // be converted.
    openSession("250-mail.test\r\n250 8BITMIME\r\n");
    client.FromName = QStringLiteral("Jane <jane@bücher.example>");
    client.RcptName = {QStringLiteral("ann@münchen.example")};
    client.MailFrom();
    socket->settle();
    serverSends("250 ok\r\n");
    client.RcptTo();
    socket->settle();
    serverSends("250 ok\r\n");
    // mid(1) leaves out the EHLO line. The display name "Jane" must not reach the envelope, which
    // takes the bare address.
    EXPECT_EQ(socket->sentLines().mid(1),
              QByteArrayList({"MAIL FROM:<jane@xn--bcher-kva.example>", "RCPT TO:<ann@xn--mnchen-3ya.example>"}));
    EXPECT_EQ(headertext::address(QStringLiteral("To"), QStringLiteral("ann@münchen.example")),
              QStringList{"To: ann@xn--mnchen-3ya.example"});
}

TEST_F(InternationalTest, ANonAsciiLocalPartNeedsSmtpUtf8)
{
    // The sender is plain ASCII, so whatever happens below is caused by the recipient alone.
    client.FromName = QStringLiteral("sender@example.com");
    client.RcptName = {QStringLiteral("jörg@example.com")};
    client.HdrFrom = client.FromName;
    client.HdrTo = client.RcptName.first();

    // Not offered: the transaction fails before anything of it is sent.
    openSession("250 mail.test\r\n");
    client.SendMail();
    socket->settle();
    EXPECT_EQ(events.done.last(), Done(rqSendMail, 553));
    EXPECT_EQ(client.ErrorMessage(), "The server does not accept international addresses (SMTPUTF8)");
    EXPECT_EQ(client.LastResponse(), client.ErrorMessage());
    // EHLO is still the only line sent, so the server has no half-open transaction to reset.
    EXPECT_EQ(socket->sentLines(), QByteArrayList{"EHLO client.test"});
    // The recipient gets a full result although the server was never asked about it. Replied stays
    // false to tell this refusal, decided by the client, from one the server gave.
    ASSERT_EQ(client.Recipients().size(), 1);
    EXPECT_EQ(client.Recipients()[0].Outcome, roRefused);
    EXPECT_EQ(client.Recipients()[0].Code, 553); // RFC 6531 3.5
    EXPECT_EQ(client.Recipients()[0].Status, "5.6.7");
    EXPECT_EQ(client.Recipients()[0].Text, client.ErrorMessage());
    EXPECT_FALSE(client.Recipients()[0].Replied);

    // Offered: MAIL FROM asks for it, and the address goes in UTF-8.
    client.Quit();
    socket->settle();
    serverSends("221 bye\r\n");
    serverSends("");
    socket->serverCloses();
    socket->settle();
    // openSession looks at the last event, so the results of the first session are dropped before
    // the second begins.
    events.done.clear();
    // sentLines goes on growing across sessions. before counts the lines up to here, and before +
    // 1 below also skips the second EHLO.
    const qsizetype before = socket->sentLines().size();
    openSession("250-mail.test\r\n250 SMTPUTF8\r\n");
    // The keyword belongs on MAIL FROM, so the need for it must be known before RcptTo is called.
    client.MailFrom();
    socket->settle();
    serverSends("250 ok\r\n");
    client.RcptTo();
    socket->settle();
    EXPECT_EQ(socket->sentLines().mid(before + 1),
              QByteArrayList({"MAIL FROM:<sender@example.com> SMTPUTF8", "RCPT TO:<jörg@example.com>"}));
}

TEST(HeaderText, FieldsAreSevenBitAndFolded)
{
    // An empty value still gives one line, with the blank after the colon kept.
    EXPECT_EQ(headertext::unstructured(QStringLiteral("Subject"), QString()), QStringList{"Subject: "});
    EXPECT_EQ(headertext::unstructured(QStringLiteral("Subject"), QStringLiteral("Café")),
              QStringList{"Subject: =?UTF-8?B?Q2Fmw6k=?="});
    // Blanks before the value read as the separator: leading ones go in an
    // encoded-word with the first word, the rest of the text as it is.
    EXPECT_EQ(headertext::unstructured(QStringLiteral("Subject"), QStringLiteral("  Hi  there ")),
              QStringList{"Subject: =?UTF-8?B?ICBIaQ==?=  there "});
    // With no word to join, the tab is encoded alone: byte 09 becomes "CQ==".
    EXPECT_EQ(headertext::unstructured(QStringLiteral("Subject"), QStringLiteral("\t")),
              QStringList{"Subject: =?UTF-8?B?CQ==?="});
    // Unquoted, the comma would split the name into two entries of an address list.
    EXPECT_EQ(headertext::address(QStringLiteral("From"), QStringLiteral("Doe, Jane <jane@example.org>")),
              QStringList{"From: \"Doe, Jane\" <jane@example.org>"});
    EXPECT_EQ(headertext::address(QStringLiteral("From"), QStringLiteral("jane@example.org")),
              QStringList{"From: jane@example.org"});
    // Forty times five characters make 200, far over 78, so one line cannot hold them.
    const QStringList folded = headertext::unstructured(QStringLiteral("Subject"),
                                                        QString(QStringLiteral("word ")).repeated(40));
    EXPECT_GT(folded.size(), 1);
    for (const QString& line : folded)
        EXPECT_LE(line.size(), 78);
    // A word that no fold can bring within 998 goes as encoded-words.
    for (const QString& line : headertext::unstructured(QStringLiteral("Subject"), QString(1500, QLatin1Char('s'))))
        EXPECT_LE(line.size(), 78);
}

TEST(QuotedPrintable, WireLinesKeepTo76AndBytesSurvive)
{
    // A dot alone on a line ends the message in SMTP, so it is escaped.
    EXPECT_EQ(quotedprintable::encodeLine(".", false), QList<QByteArray>{"=2E"});
    // "=" starts an escape and must itself become "=3D"; a blank at the end of a line may be lost
    // on the way, hence "=20".
    EXPECT_EQ(quotedprintable::encodeLine("a=b ", false), QList<QByteArray>{"a=3Db=20"});
    EXPECT_EQ(quotedprintable::encodeLine("é", false), QList<QByteArray>{"=C3=A9"});
    // An empty line gives one empty entry, not an empty list, so blank lines of a text are kept.
    EXPECT_EQ(quotedprintable::encodeLine("", false), QList<QByteArray>{""});
    // With true, the last piece ends in "=" as well. The 76 include that sign, leaving 75 for
    // text, so 200 letters need at least three pieces.
    const QList<QByteArray> wire = quotedprintable::encodeLine(QByteArray(200, 'x'), true);
    for (const QByteArray& line : wire) {
        EXPECT_LE(line.size(), 76);
        EXPECT_TRUE(line.endsWith('='));
    }
}

} // namespace
