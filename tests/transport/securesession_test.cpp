// The secure session against a real server (aiosmtpd with the tests' own
// certificate authority), and against a scripted one for what a real server
// won't do.
#include "clientevents.h"
#include "tests/support/scriptedsmtpserver.h"
#include "tests/support/testsupport.h"
#include "tests/support/tlsservers.h"
#include "transport/syncsmtpcli.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedSmtpServer;
using testsupport::TlsSmtpd;
using Security = TlsSmtpd::Security;

// The events object is built on smtp, so smtp has to be declared first: members are constructed in
// this order and destroyed in the reverse one.
struct Client {
    TSyncSmtpCli smtp;
    ClientEvents events{smtp};

    // Sets all that a session and one message need except the login. The host is also the name the
    // server's certificate is checked against, so the default has to match the one the test server
    // shows.
    Client(quint16 port, TSmtpSecurity security, const QString& host = QStringLiteral("localhost"))
    {
        smtp.Host = host;
        smtp.Port = QString::number(port);
        smtp.SignOn = QStringLiteral("client.test");
        smtp.Security = security;
        // Makes the client accept the tests' own authority. A test that clears it leaves the
        // server's certificate without a known issuer.
        smtp.CaFile = testsupport::testCertificates().caFile;
        smtp.Timeout = 10;
        smtp.FromName = smtp.HdrFrom = QStringLiteral("a@test.invalid");
        smtp.RcptName = QStringList{QStringLiteral("b@test.invalid")};
        smtp.HdrSubject = QStringLiteral("over TLS");
    }
    void login(const QString& password = testsupport::testPassword())
    {
        smtp.AuthUser = testsupport::testUser();
        smtp.Password = password;
    }
    // Nothing that the program shows of the dialogue holds the password.
    void expectPasswordHidden() const
    {
        // Looks for the password in clear in the dialogue as displayed, in the commands, in the
        // responses and in the last error message.
        const QString password = testsupport::testPassword();
        for (const QStringList* lines : {&events.display, &events.commands, &events.responses})
            for (const QString& line : *lines)
                EXPECT_FALSE(line.contains(password)) << line.toStdString();
        EXPECT_FALSE(smtp.ErrorMessage().contains(password));
    }
};

// The mechanisms are one string separated by commas, in the order the server is to offer them.
TlsSmtpd::Options serverWith(Security security, const QString& mechanisms = QStringLiteral("PLAIN,LOGIN"))
{
    TlsSmtpd::Options o;
    o.security = security;
    o.mechanisms = mechanisms;
    return o;
}

} // namespace

TEST(SecureSession, LogsInAndSendsOverStartTlsOrTls)
{
    // With both mechanisms offered the client takes PLAIN, which needs one command. LOGIN takes
    // three lines, of which the last two, the user and the password, are both shown as "****".
    const struct {
        const char* name;
        Security server;
        TSmtpSecurity client;
        const char* mechanisms;
        QStringList authEcho; // the AUTH commands as the events show them
    } cases[] = {
        {"STARTTLS, PLAIN", Security::StartTls, smtpStartTls, "PLAIN,LOGIN", {"AUTH PLAIN ****"}},
        {"STARTTLS, LOGIN", Security::StartTls, smtpStartTls, "LOGIN", {"AUTH LOGIN", "****", "****"}},
        {"TLS from the first byte", Security::Tls, smtpTls, "PLAIN,LOGIN", {"AUTH PLAIN ****"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TlsSmtpd server(serverWith(c.server, QString::fromLatin1(c.mechanisms)));
        Client client(server.port(), c.client);
        client.login();
        // Twice: a send run opens the session again after a failed recipient.
        for (int session = 0; session < 2; ++session) {
            // A session that does not open ends the test here, because sending and quitting would
            // only repeat the failure.
            ASSERT_TRUE(client.smtp.OpenSessionSync()) << client.smtp.ErrorMessage().toStdString();
            EXPECT_TRUE(client.smtp.SendMailSync()) << client.smtp.ErrorMessage().toStdString();
            EXPECT_TRUE(client.smtp.QuitSync());
            client.smtp.Abort(); // as the send run does after QUIT
        }
        EXPECT_EQ(server.messages().size(), 2);
        // The first name in the list is compared: "PLAIN,LOGIN" gives PLAIN.
        EXPECT_TRUE(client.smtp.Capabilities().auth.contains(QString::fromLatin1(c.mechanisms).section(',', 0, 0)));

        // Keeps the commands before the first MAIL FROM, which are those that opened the first
        // session. If none was sent, indexOf() gives -1 and mid() returns the whole list, so the
        // comparison fails and shows everything.
        QStringList commands = client.events.commands.mid(0,
                                                          client.events.commands.indexOf("MAIL FROM:<a@test.invalid>"));
        // After STARTTLS a second EHLO is expected, since what the server said before the
        // encryption no longer counts.
        const QStringList start = c.client == smtpStartTls
            ? QStringList{"EHLO client.test", "STARTTLS", "EHLO client.test"}
            : QStringList{"EHLO client.test"};
        EXPECT_EQ(commands, start + c.authEcho);
        client.expectPasswordHidden();
    }
}

TEST(SecureSession, AWrongPasswordFailsWithTheServers535Line)
{
    for (const char* mechanisms : {"PLAIN", "LOGIN"}) {
        SCOPED_TRACE(mechanisms);
        TlsSmtpd server(serverWith(Security::StartTls, QString::fromLatin1(mechanisms)));
        Client client(server.port(), smtpStartTls);
        // The prefix makes the password wrong whatever the right one is.
        client.login(QStringLiteral("wrong-") + testsupport::testPassword());
        EXPECT_FALSE(client.smtp.OpenSessionSync());
        // The message keeps the server's line with its code in front, while RequestResult() gives
        // the code alone as a number.
        EXPECT_TRUE(client.smtp.ErrorMessage().startsWith("535 ")) << client.smtp.ErrorMessage().toStdString();
        EXPECT_EQ(client.smtp.RequestResult(), 535);
        EXPECT_FALSE(client.smtp.SendMailSync()); // the server wants a login first
        EXPECT_TRUE(server.messages().isEmpty());
    }
}

// A certificate that does not hold fails the session before anything but
// the handshake (and, for STARTTLS, EHLO and STARTTLS) was sent.
TEST(SecureSession, ACertificateThatDoesNotHoldIsRefused)
{
    // Each case breaks one thing only. With otherHost the issuer is known but the name differs;
    // without ownAuthority the name is right but the issuer is unknown. The reason is a word the
    // error must contain, in upper or lower case.
    const struct {
        const char* name;
        Security server;
        TSmtpSecurity client;
        bool otherHost;
        bool ownAuthority;
        const char* reason;
    } cases[] = {
        {"STARTTLS, another host's certificate", Security::StartTls, smtpStartTls, true, true, "host name"},
        {"TLS, another host's certificate", Security::Tls, smtpTls, true, true, "host name"},
        {"TLS, an authority the system does not trust", Security::Tls, smtpTls, false, false, "certificate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TlsSmtpd::Options options = serverWith(c.server);
        options.otherHostCertificate = c.otherHost;
        TlsSmtpd server(options);
        Client client(server.port(), c.client);
        if (!c.ownAuthority)
            client.smtp.CaFile.clear();
        // The login is set although it must not be used: only then does the missing AUTH below
        // show that the certificate is checked before the password goes out.
        client.login();
        EXPECT_FALSE(client.smtp.OpenSessionSync());
        const QString error = client.smtp.ErrorMessage();
        // The 500 is the client's own code for a failure that no server reply describes.
        EXPECT_TRUE(error.startsWith("500 TLS handshake failed: ")) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason), Qt::CaseInsensitive)) << error.toStdString();
        EXPECT_FALSE(client.smtp.Connected());
        EXPECT_EQ(client.smtp.RequestResult(), 500);
        // The server's transcript writes each line it received after ">>", so this looks for an
        // AUTH command as the server saw it.
        EXPECT_FALSE(server.transcript().contains(">> b'AUTH"));
        client.expectPasswordHidden();
    }
}

TEST(SecureSession, TheHostMayBeADottedAddressOfTheCertificate)
{
    // Here the certificate is matched by address instead of by name. Opening the session is enough
    // to show it, so there is no login and no message.
    TlsSmtpd server(serverWith(Security::Tls));
    Client client(server.port(), smtpTls, QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(client.smtp.OpenSessionSync()) << client.smtp.ErrorMessage().toStdString();
}

// When the session cannot be protected nothing more goes to the server: the
// client drops the connection instead.
TEST(SecureSession, NoStartTlsOrADroppedHandshakeEndsTheSessionBeforeAnythingElseIsSent)
{
    // A script holds the greeting, the replies by command and whether the connection is dropped in
    // the handshake. What the server received is compared in full, so one extra command fails the
    // case. In the first case AUTH is offered in clear, and the client must still not use it.
    const struct {
        const char* name;
        ScriptedSmtpServer::Script script;
        QByteArray received;
        const char* error;
    } cases[] = {
        {"STARTTLS not offered",
         {"220 mail.test ESMTP", {{"EHLO", "250-mail.test\r\n250-AUTH PLAIN LOGIN\r\n250 SIZE 1000"}}, false},
         "EHLO client.test\r\n",
         "500 The server does not offer STARTTLS"},
        {"EHLO refused: HELO, and no STARTTLS",
         {"220 mail.test", {{"EHLO", "502 what?"}, {"HELO", "250 mail.test"}}, false},
         "EHLO client.test\r\nHELO client.test\r\n",
         "500 The server does not offer STARTTLS"},
        {"STARTTLS refused",
         {"220 mail.test ESMTP", {{"EHLO", "250-mail.test\r\n250 STARTTLS"}, {"STARTTLS", "454 4.7.0 not now"}}, false},
         "EHLO client.test\r\nSTARTTLS\r\n",
         "454 4.7.0 not now"},
        // The line after the 220 would pass for a reply after the handshake
        // if it were kept (RFC 3207 4.2).
        {"dropped in the handshake",
         {"220 mail.test ESMTP",
          {{"EHLO", "250-mail.test\r\n250 STARTTLS"}, {"STARTTLS", "220 go ahead\r\n250 injected"}},
          true},
         "EHLO client.test\r\nSTARTTLS\r\n",
         "500 TLS handshake failed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedSmtpServer server(c.script);
        Client client(server.port(), smtpStartTls, server.host());
        client.login();
        EXPECT_FALSE(client.smtp.OpenSessionSync());
        // Only the beginning is compared, because the text after "TLS handshake failed: " comes
        // from the TLS library.
        EXPECT_TRUE(client.smtp.ErrorMessage().startsWith(QLatin1String(c.error)))
            << client.smtp.ErrorMessage().toStdString();
        EXPECT_FALSE(client.smtp.Connected());
        QByteArray plain = server.received();
        // A TLS handshake record begins with the byte 0x16, which does not occur in the commands
        // before it. Cutting there leaves the plain text; in the cases that never start a
        // handshake nothing is found and nothing is cut.
        if (const qsizetype tls = plain.indexOf('\x16'); tls >= 0)
            plain.truncate(tls); // the client's first TLS record
        EXPECT_EQ(plain, c.received);
        // The line sent along with the 220 must be dropped with it and never show up as a reply.
        EXPECT_FALSE(client.events.display.join(' ').contains("injected"));
    }
}

TEST(SecureSession, WithoutTlsTheLoginIsNotSent)
{
    TlsSmtpd::Options options = serverWith(Security::None);
    // The server does not insist on encryption, so it is the client that refuses to log in.
    options.requireStartTls = false;
    TlsSmtpd server(options);
    Client client(server.port(), smtpSecurityNone);
    client.login();
    EXPECT_FALSE(client.smtp.OpenSessionSync());
    EXPECT_EQ(client.smtp.ErrorMessage(),
              "500 The password is sent only over an encrypted connection: choose STARTTLS or TLS");
    // The session ends after EHLO: no AUTH command is shown, not even a masked one.
    EXPECT_EQ(client.events.commands, QStringList{"EHLO client.test"});
    EXPECT_FALSE(server.transcript().contains(">> b'AUTH"));
}

TEST(Capabilities, ReadFromTheEhloReply)
{
    // Keywords count in any mixture of cases. The older "AUTH=" form adds to the same list, where
    // a repeated LOGIN appears once and the order is that of first mention.
    const SmtpCapabilities caps = parseEhloReply({"250-mail.test greets you", "250-starttls", "250-AUTH LOGIN PLAIN",
                                                  "250-AUTH=CRAM-MD5 LOGIN", "250-SIZE 35882577", "250-Pipelining",
                                                  "250 8BITMIME"});
    EXPECT_TRUE(caps.esmtp);
    EXPECT_TRUE(caps.startTls);
    EXPECT_EQ(caps.auth, (QStringList{"LOGIN", "PLAIN", "CRAM-MD5"}));
    EXPECT_EQ(caps.size, 35882577);
    EXPECT_TRUE(caps.pipelining);

    const SmtpCapabilities bare = parseEhloReply({"250 mail.test"});
    EXPECT_FALSE(bare.startTls);
    EXPECT_TRUE(bare.auth.isEmpty());
    // -1 means that SIZE was not offered, as opposed to the 0 below for a SIZE without a number.
    EXPECT_EQ(bare.size, -1);
    EXPECT_FALSE(bare.pipelining);
    EXPECT_EQ(parseEhloReply({"250-x", "250 SIZE"}).size, 0);
}
