// OAuth 2.0 through the setup window: the sign-in in the (stand-in)
// browser against the tests' authorization server, Test and a send run
// against an SMTP server that takes only the tokens that server issued.
#include "app/displayarea.h"
#include "app/formnames.h"
#include "app/mainwindow.h"
#include "app/setupwindow.h"
#include "tests/app/mailerrun.h"
#include "tests/support/oauthtestserver.h"
#include "tests/support/tlsservers.h"
#include "transport/syncsmtpcli.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using testsupport::OAuthTestServer;
using testsupport::TlsSmtpd;
using Kind = ScriptedPrompts::Kind;

class SetupWindowOAuth : public ::testing::Test {
protected:
    void SetUp() override
    {
        TlsSmtpd::Options options;
        options.mechanisms = QStringLiteral("XOAUTH2,OAUTHBEARER");
        options.tokenFile = tokenFile;
        smtp = std::make_unique<TlsSmtpd>(options);
        run.start();
        SetupWindow& s = setup();
        s.setBrowser(&browser);
        formControl<QLineEdit>(s, "hostEdit")->setText(QStringLiteral("localhost"));
        formControl<QLineEdit>(s, "portEdit")->setText(smtp->portText());
        s.setSecurity(QStringLiteral("STARTTLS"));
        formControl<QLineEdit>(s, "userEdit")->setText(testsupport::testUser());
        s.setAuthentication(QStringLiteral("OAuth 2.0"));
        s.setProvider(QStringLiteral("Custom"));
        formControl<QLineEdit>(s, "clientIdEdit")->setText(authServer.clientId);
        formControl<QLineEdit>(s, "authorizationUrlEdit")->setText(authServer.authorizationUrl());
        formControl<QLineEdit>(s, "tokenUrlEdit")->setText(authServer.tokenUrl());
        formControl<QLineEdit>(s, "scopesEdit")->setText(QStringLiteral("mail offline_access"));
    }

    SetupWindow& setup() { return *run.windows->setup; }

    void signIn()
    {
        formControl<QToolButton>(setup(), "signInButton")->click();
        ASSERT_EQ(run.prompts.texts(Kind::Message), QStringList{"Signed in as " + testsupport::testUser() + "."});
        run.prompts.clear();
    }

    QString test()
    {
        TSyncSmtpCli client;
        client.OnDisplay = [this](TCustomSmtpClient*, const QString& line) { shown.append(line); };
        if (!setup().applyTo(client))
            return QStringLiteral("(not applied)");
        client.CaFile = testsupport::testCertificates().caFile;
        // The sender check that follows is for the From's domain (sendercheck_test.cpp).
        const QString report = setup().testReport(client);
        advice = report.section(QStringLiteral("\n\n"), 1);
        return report.section(QStringLiteral("\n\n"), 0, 0);
    }
    QString advice;

    // The SMTP server forgets every token issued so far, as when they expire.
    void expireAccessTokens() { QFile(tokenFile).resize(0); }

    qsizetype refreshes() const { return authServer.grants().count(QStringLiteral("refresh_token")); }

    // No token is anywhere but where it belongs.
    void expectTokensHidden()
    {
        const QByteArray settings = run.dir.read("skyvane-mailer.ini");
        QStringList tokens = authServer.accessTokens();
        for (const QString& t : authServer.refreshTokens())
            tokens.append(t);
        for (const QString& token : std::as_const(tokens)) {
            EXPECT_FALSE(settings.contains(token.toLatin1()));
            EXPECT_FALSE(run.log().contains(token.toLatin1()));
            const QStringList display = run.windows ? formControl<DisplayArea>(run.form(), "displayArea")->lines()
                                                    : QStringList();
            for (const QString& line : shown + display + run.prompts.texts(Kind::Message))
                EXPECT_FALSE(line.contains(token)) << line.toStdString();
        }
    }

    testsupport::TempFolder dir;
    QString tokenFile = dir.path(QStringLiteral("tokens"));
    OAuthTestServer authServer{tokenFile};
    std::unique_ptr<TlsSmtpd> smtp;
    testsupport::FollowingBrowser browser;
    MailerRun run;
    QStringList shown; // the session's echo
};

} // namespace

TEST_F(SetupWindowOAuth, OnlyTheChosenSignInsFieldsShow)
{
    SetupWindow& s = setup();
    s.show();
    EXPECT_FALSE(formControl<QLineEdit>(s, "passwordEdit")->isVisible());
    EXPECT_TRUE(formControl<QLineEdit>(s, "tokenUrlEdit")->isVisible());
    EXPECT_FALSE(formControl<QLineEdit>(s, "tenantEdit")->isVisible());
    s.setProvider(QStringLiteral("Microsoft 365 / Outlook.com"));
    EXPECT_TRUE(formControl<QLineEdit>(s, "tenantEdit")->isVisible());
    EXPECT_EQ(formControl<QLineEdit>(s, "tenantEdit")->text(), "common");
    EXPECT_FALSE(formControl<QLineEdit>(s, "clientSecretEdit")->isVisible());
    EXPECT_FALSE(formControl<QLineEdit>(s, "tokenUrlEdit")->isVisible());
    s.setAuthentication(QStringLiteral("Password"));
    EXPECT_TRUE(formControl<QLineEdit>(s, "passwordEdit")->isVisible());
    EXPECT_FALSE(formControl<QGroupBox>(s, "oauthGroup")->isVisible());

    // A provider the user picks brings its server.
    s.setAuthentication(QStringLiteral("OAuth 2.0"));
    const struct {
        int index;
        const char* host;
        const char* port;
        const char* security;
    } providers[] = {{0, "smtp.gmail.com", "465", "TLS"}, {1, "smtp.office365.com", "587", "STARTTLS"}};
    for (const auto& p : providers) {
        formControl<QComboBox>(s, "providerCombo")->setCurrentIndex(p.index);
        emit formControl<QComboBox>(s, "providerCombo")->activated(p.index);
        EXPECT_EQ(formControl<QLineEdit>(s, "hostEdit")->text(), p.host);
        EXPECT_EQ(formControl<QLineEdit>(s, "portEdit")->text(), p.port);
        EXPECT_EQ(formControl<QComboBox>(s, "securityCombo")->currentText(), p.security);
    }
}

TEST_F(SetupWindowOAuth, TestSaysWhomTheServerTookTheTokenFor)
{
    signIn();
    EXPECT_EQ(browser.lastPage, "You can close this window");
    EXPECT_EQ(formControl<QLabel>(setup(), "signInStatusLabel")->text(), "Signed in");
    EXPECT_EQ(test(), "Signed in as " + testsupport::testUser() + "; the server accepted the token.");
    EXPECT_TRUE(advice.startsWith("Sender check for example.invalid:\n")) << advice.toStdString();
    EXPECT_TRUE(shown.contains("> AUTH OAUTHBEARER ****"));
    EXPECT_EQ(refreshes(), 0);
    ASSERT_EQ(run.secrets.entries.size(), 1);
    EXPECT_TRUE(authServer.refreshTokens().contains(run.secrets.entries.begin().value()));
    run.stop();
    const QByteArray settings = run.dir.read("skyvane-mailer.ini");
    EXPECT_TRUE(settings.contains("\r\nAuthentication=OAuth 2.0\r\nOAuthProvider=Custom\r\nOAuthClientId="
                                  + authServer.clientId.toLatin1() + "\r\n"));
    expectTokensHidden();
}

// A token the server no longer takes is renewed once, and the session tried again.
TEST_F(SetupWindowOAuth, ARefusedTokenIsRenewedOnceAndARevokedSignInAsksForANewOne)
{
    signIn();
    expireAccessTokens();
    EXPECT_EQ(test(), "Signed in as " + testsupport::testUser() + "; the server accepted the token.");
    EXPECT_EQ(refreshes(), 1);
    EXPECT_EQ(shown.count("> AUTH OAUTHBEARER ****"), 2);

    expireAccessTokens();
    authServer.revokeRefreshTokens();
    const QString report = test();
    EXPECT_EQ(report, "Test failed: 535 5.7.8 Username and Password not accepted (token status: invalid_token)");
    EXPECT_EQ(refreshes(), 2); // tried once, never again
    const QStringList messages = run.prompts.texts(Kind::Message);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith("The sign-in for " + testsupport::testUser()
                                       + " has expired or was revoked: sign in again in the Setup window"))
        << messages[0].toStdString();

    // Until the user signs in again nothing reaches the server.
    run.prompts.clear();
    EXPECT_EQ(test(), "(not applied)");
    EXPECT_EQ(refreshes(), 2);
    EXPECT_EQ(formControl<QLabel>(setup(), "signInStatusLabel")->text(),
              "Signed in"); // the window says so at its next show
    setup().showSetup();
    EXPECT_EQ(formControl<QLabel>(setup(), "signInStatusLabel")->text(), "Not signed in");
    expectTokensHidden();
}

TEST_F(SetupWindowOAuth, ASendRunSignsInEverySessionWithTheToken)
{
    signIn();
    expireAccessTokens(); // the first session's token is refused and renewed
    MainWindow& form = run.form();
    form.sessionClient()->CaFile = testsupport::testCertificates().caFile;
    formControl<QLineEdit>(form, "fromEdit")->setText(QStringLiteral("sender@example.com"));
    formControl<QLineEdit>(form, "subjectEdit")->setText(QStringLiteral("Greetings"));
    formControl<QPlainTextEdit>(form, "messageBody")->setPlainText(QStringLiteral("Hello"));
    form.addresses().clear();
    for (const QByteArray a : {"ann@example.com", "bo@example.com"})
        form.addresses().append(a);
    run.prompts.answers = {true};
    formControl<QToolButton>(form, "sendButton")->click();

    EXPECT_EQ(smtp->envelopes().size(), 2);
    EXPECT_EQ(refreshes(), 1);
    EXPECT_TRUE(formControl<DisplayArea>(form, "displayArea")->lines().contains("2 emails sent succesfully"));
    expectTokensHidden();
}

TEST_F(SetupWindowOAuth, WithoutASignInNothingIsSentAndTheUserIsToldWhy)
{
    EXPECT_EQ(test(), "(not applied)");
    EXPECT_EQ(
        run.prompts.texts(Kind::Message),
        QStringList{"Not signed in with OAuth 2.0 for " + testsupport::testUser() + ": sign in in the Setup window"});
    EXPECT_FALSE(smtp->transcript().contains("AUTH"));

    run.prompts.clear();
    formControl<QLineEdit>(setup(), "userEdit")->clear();
    formControl<QToolButton>(setup(), "signInButton")->click();
    EXPECT_EQ(run.prompts.texts(Kind::Message),
              QStringList{"Enter the mailbox's address as the user name, then sign in."});
    EXPECT_TRUE(browser.opened.isEmpty());
}
