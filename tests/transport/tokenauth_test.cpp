// Signing in with an OAuth 2.0 access token against a real server (aiosmtpd
// with the mechanisms the large providers run), and what a refusal says.
#include "clientevents.h"
#include "tests/support/testsupport.h"
#include "tests/support/tlsservers.h"
#include "transport/bearerauth.h"
#include "transport/syncsmtpcli.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using testsupport::TlsSmtpd;

// A server that accepts the test user with token, and the client aimed at it.
struct TokenSession {
    // The order of the members matters, as they are destroyed in reverse: the events go before the
    // client they refer to, and the server goes before the directory that holds its token file.
    QTemporaryDir dir;
    // A 64-bit number as 16 hex digits, padded with zeros: 255 would give "tok-00000000000000ff".
    // Being random, it cannot turn up by chance in the lines searched by expectTokenHidden().
    QString token = QStringLiteral("tok-%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    std::unique_ptr<TlsSmtpd> server;
    TSyncSmtpCli smtp;
    ClientEvents events{smtp};

    // The options come by value; their mechanisms and token file are overwritten here, the rest is
    // the caller's. Tests may still change the client's fields afterwards, as nothing connects
    // before OpenSessionSync().
    explicit TokenSession(const QString& mechanisms, TlsSmtpd::Options options = {})
    {
        QFile tokens(dir.filePath(QStringLiteral("tokens")));
        EXPECT_TRUE(tokens.open(QIODevice::WriteOnly));
        tokens.write(token.toLatin1() + '\n');
        // Closed before the server is made, because the write is buffered and the server might
        // otherwise find the file empty.
        tokens.close();
        options.mechanisms = mechanisms;
        options.tokenFile = tokens.fileName();
        server = std::make_unique<TlsSmtpd>(options);
        smtp.Host = QStringLiteral("localhost");
        smtp.Port = server->portText();
        smtp.SignOn = QStringLiteral("client.test");
        smtp.Security = smtpStartTls;
        smtp.CaFile = testsupport::testCertificates().caFile;
        smtp.Timeout = 10;
        smtp.AuthUser = testsupport::testUser();
        smtp.OAuthToken = token;
        smtp.FromName = smtp.HdrFrom = QStringLiteral("a@test.invalid");
        smtp.RcptName = QStringList{QStringLiteral("b@test.invalid")};
    }
    // Holds for sessions opened with STARTTLS. It returns everything from the fourth command on,
    // so it has to be read before a mail is sent, or MAIL and the rest would be in it too.
    QStringList authCommands() const
    {
        return events.commands.mid(3); // after EHLO, STARTTLS, EHLO
    }
    // Looks for the token as plain text in all that the client reported. That its encoded form is
    // masked as well shows in the "****" of the expected AUTH commands.
    void expectTokenHidden() const
    {
        for (const QStringList* lines : {&events.display, &events.commands, &events.responses})
            for (const QString& line : *lines)
                EXPECT_FALSE(line.contains(token)) << line.toStdString();
        EXPECT_FALSE(smtp.ErrorMessage().contains(token));
    }
};

} // namespace

TEST(TokenAuth, SignsInWithOauthBearerFirstElseXoauth2)
{
    // The first case lists XOAUTH2 first and still expects OAUTHBEARER, so the choice follows the
    // client's preference and not the server's order.
    const struct {
        const char* mechanisms;
        const char* echo;
    } cases[] = {
        {"XOAUTH2,OAUTHBEARER", "AUTH OAUTHBEARER ****"},
        {"XOAUTH2", "AUTH XOAUTH2 ****"},
        {"PLAIN,LOGIN,XOAUTH2", "AUTH XOAUTH2 ****"}, // a token never falls back to the password's mechanisms
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mechanisms);
        TokenSession s(QString::fromLatin1(c.mechanisms));
        ASSERT_TRUE(s.smtp.OpenSessionSync()) << s.smtp.ErrorMessage().toStdString();
        EXPECT_EQ(s.authCommands(), QStringList{QLatin1String(c.echo)});
        EXPECT_TRUE(s.smtp.SendMailSync()) << s.smtp.ErrorMessage().toStdString();
        EXPECT_EQ(s.server->messages().size(), 1);
        s.expectTokenHidden();
    }
}

// The server's error challenge is answered as each mechanism wants, so that
// the server ends the exchange with its final reply, which is reported with
// the challenge's status.
TEST(TokenAuth, ARefusedTokenAnswersTheErrorChallengeAndReportsItsStatus)
{
    // The second entry of echo is the client's answer to the error challenge. It differs by
    // mechanism: OAUTHBEARER sends "AQ==", XOAUTH2 an empty line.
    const struct {
        const char* mechanisms;
        const char* challengeStatus;
        QStringList echo;
        const char* error;
    } cases[] = {
        {"OAUTHBEARER",
         "",
         {"AUTH OAUTHBEARER ****", "AQ=="},
         "535 5.7.8 Username and Password not accepted (token status: invalid_token)"},
        {"XOAUTH2", "", {"AUTH XOAUTH2 ****", ""}, "535 5.7.8 Username and Password not accepted (token status: 401)"},
        {"XOAUTH2",
         "insufficient_scope",
         {"AUTH XOAUTH2 ****", ""},
         "The token does not grant the scope the server requires (https://mail.google.com/): add it to the scopes "
         "and sign in again: 535 5.7.8 Username and Password not accepted (token status: insufficient_scope)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mechanisms);
        TlsSmtpd::Options options;
        options.challengeStatus = QString::fromLatin1(c.challengeStatus);
        TokenSession s(QString::fromLatin1(c.mechanisms), options);
        // The server was given the first token when the session was built, so the change makes the
        // client's token unknown to it. The member changes too, so that expectTokenHidden()
        // searches for the token really sent.
        s.token += QLatin1String("-revoked"); // not the one the server knows
        s.smtp.OAuthToken = s.token;
        EXPECT_FALSE(s.smtp.OpenSessionSync());
        EXPECT_EQ(s.smtp.ErrorMessage(), QLatin1String(c.error));
        // The code is the server's, even where the error text starts with advice instead of the
        // reply.
        EXPECT_EQ(s.smtp.RequestResult(), 535);
        EXPECT_EQ(s.authCommands(), c.echo);
        EXPECT_TRUE(s.smtp.Connected()); // the session stays usable, for QUIT
        s.expectTokenHidden();
    }
}

// What the large providers answer when the account or the server will not
// take the sign-in, with a token or a password: the text leads with what to do.
TEST(TokenAuth, ProviderRefusalsSayWhatToDo)
{
    // For 5.7.3 the advice depends on the credential: with a token it points to the app's right to
    // send, with a password to OAuth 2.0. For 5.7.139 it is the same for both. The last case gets
    // no advice, so its text starts with the reply itself.
    const struct {
        const char* reply;
        bool withToken;
        const char* start;
    } cases[] = {
        {"535 5.7.139 Authentication unsuccessful, basic authentication is disabled.", false,
         "The server refused basic authentication or SMTP AUTH is disabled for this mailbox: 535 5.7.139 "},
        {"535 5.7.139 Authentication unsuccessful, the request did not meet the criteria.", true,
         "The server refused basic authentication or SMTP AUTH is disabled for this mailbox: 535 5.7.139 "},
        {"535 5.7.3 Authentication unsuccessful", true,
         "The server did not accept the sign-in: check that SMTP AUTH is enabled for this mailbox and that the app "
         "may send mail for it: 535 5.7.3 "},
        {"535 5.7.3 Authentication unsuccessful", false,
         "The server did not accept the sign-in: check that SMTP AUTH is enabled for this mailbox, or sign in with "
         "OAuth 2.0: 535 5.7.3 "},
        {"454 4.7.0 Too many login attempts, please try again later.", true,
         "The server cannot take a sign-in now (often after too many attempts): wait a few minutes and test again: "
         "454 4.7.0 "},
        {"535 5.7.8 Username and Password not accepted", true, "535 5.7.8 Username and Password not accepted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.reply) + (c.withToken ? " (token)" : " (password)"));
        TlsSmtpd::Options options;
        options.authRefusal = QString::fromLatin1(c.reply);
        // Both kinds of mechanism are offered, so only the credential that is set decides which
        // one the client uses.
        TokenSession s(QStringLiteral("PLAIN,XOAUTH2"), options);
        if (!c.withToken) {
            // The token has to go, not just the password be added: while a token is set, the
            // client does not use the password's mechanisms.
            s.smtp.OAuthToken.clear();
            s.smtp.Password = testsupport::testPassword();
        }
        EXPECT_FALSE(s.smtp.OpenSessionSync());
        // Only the start is compared, as the rest of the server's reply follows the advice.
        EXPECT_TRUE(s.smtp.ErrorMessage().startsWith(QLatin1String(c.start))) << s.smtp.ErrorMessage().toStdString();
        // The expected code is read from the reply itself: "454 4.7.0 Too many..." gives 454.
        EXPECT_EQ(s.smtp.RequestResult(), QByteArray(c.reply).left(3).toInt());
        // Exactly one AUTH command: after a refusal the client does not try again with another
        // mechanism. There is no error challenge to answer here either, unlike in the test above.
        EXPECT_EQ(s.authCommands(), QStringList{c.withToken ? "AUTH XOAUTH2 ****" : "AUTH PLAIN ****"});
    }
}

TEST(TokenAuth, TheTokenGoesOnlyToAServerThatTakesItOverTls)
{
    // Each session lacks one condition: this one is encrypted but offers only the password's
    // mechanisms, the next offers both token mechanisms but no encryption.
    TokenSession noMechanism(QStringLiteral("PLAIN,LOGIN"));
    TlsSmtpd::Options plain = TlsSmtpd::plainOptions();
    TokenSession unencrypted(QStringLiteral("XOAUTH2,OAUTHBEARER"), plain);
    // Set after construction, because the constructor chooses STARTTLS for every session.
    unencrypted.smtp.Security = smtpSecurityNone;
    const struct {
        // A reference, since a TokenSession cannot be copied: it owns a temporary directory and
        // the server.
        TokenSession& s;
        const char* error;
    } cases[] = {
        {noMechanism, "500 The server offers neither AUTH OAUTHBEARER nor AUTH XOAUTH2"},
        {unencrypted, "500 The token is sent only over an encrypted connection: choose STARTTLS or TLS"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_FALSE(c.s.smtp.OpenSessionSync());
        EXPECT_EQ(c.s.smtp.ErrorMessage(), QLatin1String(c.error));
        // Asks the server what it received, not the client what it reports: no AUTH command may
        // have arrived, not even a masked one.
        EXPECT_FALSE(c.s.server->transcript().contains(">> b'AUTH"));
    }
}

TEST(TokenAuth, TheInitialResponsesFollowTheirGrammar)
{
    // Comma and equals sign have a meaning in this format, so in the user name they are escaped:
    // "a,b=c" becomes "a=2Cb=3Dc". The literals break off before "auth" because a hex escape takes
    // in every hex digit that follows, and "\x01a" would be read as one character.
    EXPECT_EQ(bearerauth::oauthBearerResponse("a,b=c@x.test", "smtp.x.test", "587", "T"),
              QByteArray("n,a=a=2Cb=3Dc@x.test,\x01host=smtp.x.test\x01port=587\x01"
                         "auth=Bearer T\x01\x01"));
    // A service name is no port number (RFC 7628 3.1: the port is a number).
    EXPECT_EQ(bearerauth::oauthBearerResponse("u@x.test", "h", "submission", "T"),
              QByteArray("n,a=u@x.test,\x01host=h\x01"
                         "auth=Bearer T\x01\x01"));
    // XOAUTH2 carries only the user and the token, with no host or port.
    EXPECT_EQ(bearerauth::xoauth2Response("u@x.test", "T"),
              QByteArray("user=u@x.test\x01"
                         "auth=Bearer T\x01\x01"));
    // A challenge that is no JSON object says nothing.
    EXPECT_TRUE(bearerauth::readErrorChallenge("334 bm90IGpzb24=").status.isEmpty());
}
