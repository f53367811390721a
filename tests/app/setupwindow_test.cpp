#include "app/displayarea.h"
#include "app/formnames.h"
#include "app/mainwindow.h"
#include "app/setupwindow.h"
#include "mailing/sessiontest.h"
#include "tests/app/mailerrun.h"
#include "tests/support/tlsservers.h"
#include "transport/syncsmtpcli.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryFile>
#include <QToolButton>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

using Kind = ScriptedPrompts::Kind;

namespace {

const QString kHost = QStringLiteral("smtp.test.invalid");
const QString kUser = QStringLiteral("ann@test.invalid");
const QString kKey = kUser + QLatin1Char('@') + kHost;
const QString kSecret = QStringLiteral("Secret-7f3a9");

// Everything the process writes to its standard output and error while the
// object lives (until stop()).
class CapturedOutput {
public:
    // The descriptors are redirected, not the C++ streams, so output is caught whichever library
    // writes it.
    CapturedOutput()
    {
        m_file.open();
        // Text still buffered from before belongs to the old output and would otherwise land in
        // the file.
        std::fflush(nullptr);
        for (int fd : {1, 2}) {
            m_saved[fd - 1] = dup(fd);
            dup2(m_file.handle(), fd);
        }
    }
    ~CapturedOutput() { stop(); }
    // May be called more than once: the first call restores the descriptors, later ones, including
    // the destructor's, only read the file again. A file that cannot be opened gives an empty
    // result.
    QByteArray stop()
    {
        if (m_saved[0] >= 0) {
            // Must come before the descriptors are switched back, or buffered text would go to the
            // real output and be missing from the result.
            std::fflush(nullptr);
            for (int fd : {1, 2}) {
                dup2(m_saved[fd - 1], fd);
                close(m_saved[fd - 1]);
                m_saved[fd - 1] = -1;
            }
        }
        // A second handle opened by name reads from the start of the file; m_file's own position
        // has moved along with the output.
        QFile f(m_file.fileName());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryFile m_file;
    // The original descriptors 1 and 2, at index fd - 1. A value of -1 means that nothing is
    // redirected.
    int m_saved[2] = {-1, -1};
};

void fill(SetupWindow& setup, quint16 port, const QString& security, const QString& user, const QString& password)
{
    formControl<QLineEdit>(setup, "hostEdit")->setText("localhost");
    formControl<QLineEdit>(setup, "portEdit")->setText(QString::number(port));
    formControl<QComboBox>(setup, "securityCombo")->setCurrentText(security);
    formControl<QLineEdit>(setup, "userEdit")->setText(user);
    formControl<QLineEdit>(setup, "passwordEdit")->setText(password);
}

} // namespace

TEST(SetupWindow, HasTheSecureSessionControls)
{
    MailerRun run;
    run.start();
    SetupWindow& setup = *run.windows->setup;
    QStringList items;
    for (int i = 0; i < formControl<QComboBox>(setup, "securityCombo")->count(); ++i)
        items.append(formControl<QComboBox>(setup, "securityCombo")->itemText(i));
    EXPECT_EQ(items, (QStringList{"None", "STARTTLS", "TLS"}));
    EXPECT_EQ(formControl<QComboBox>(setup, "securityCombo")->currentText(), "None");
    EXPECT_EQ(formControl<QLineEdit>(setup, "userEdit")->text(), "");
    EXPECT_EQ(formControl<QLineEdit>(setup, "passwordEdit")->echoMode(), QLineEdit::Password);
    EXPECT_EQ(testsupport::controlsWithoutAccessibleName(setup), QStringList{});
}

// A typed password is kept, whichever way the setup window or the program
// closes, and never reaches the settings file or the log.
TEST(SetupWindow, ATypedPasswordGoesToTheKeyringOnlyAndTheEditIsEmptied)
{
    const struct {
        const char* name;
        bool keyring;
        bool closeProgramOnly; // the setup window is still open when the program ends
    } cases[] = {
        {"keyring, Save", true, false},
        {"keyring, program closed", true, true},
        {"no keyring, Save", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailerRun run;
        run.secrets.reachable = c.keyring;
        run.start();
        SetupWindow& setup = *run.windows->setup;
        formControl<QToolButton>(run.form(), "setupButton")->click();
        formControl<QLineEdit>(setup, "hostEdit")->setText(kHost);
        formControl<QComboBox>(setup, "securityCombo")->setCurrentText("STARTTLS");
        formControl<QLineEdit>(setup, "userEdit")->setText(kUser);
        formControl<QLineEdit>(setup, "passwordEdit")->setText(kSecret);
        if (!c.closeProgramOnly) {
            formControl<QToolButton>(setup, "saveButton")->click();
            EXPECT_EQ(formControl<QLineEdit>(setup, "passwordEdit")->text(), "");
            EXPECT_EQ(setup.currentPassword(), kSecret); // from memory or the keyring: nothing is asked
            EXPECT_TRUE(run.prompts.asked.isEmpty());
        }
        run.stop();
        EXPECT_EQ(run.secrets.entries.value(kKey), c.keyring ? kSecret : QString());
        const QByteArray ini = run.dir.read("skyvane-mailer.ini");
        EXPECT_TRUE(ini.contains("\r\nMtgFile=\r\nSecurity=STARTTLS\r\nAuthUser=" + kUser.toLatin1()
                                 + "\r\nListUnsubscribe=1\r\nUnsubscribeUrl=\r\nMessagesPerMinute=0\r\n"
                                   "MessagesPerDay=0\r\nRetries=3\r\nAuthentication=Password\r\n"));
        EXPECT_FALSE(ini.contains(kSecret.toLatin1()));
        EXPECT_FALSE(run.log().contains(kSecret.toLatin1()));
    }
}

TEST(SetupWindow, APasswordIsTakenFromTheKeyringOrAskedForOncePerRun)
{
    MailerRun run;
    run.secrets.entries.insert(kKey, kSecret);
    run.dir.write("skyvane-mailer.ini",
                  ("[Data]\r\nMailServer=" + kHost + "\r\nSecurity=tls\r\nAuthUser=" + kUser + "\r\n").toLatin1());
    run.start();
    SetupWindow& setup = *run.windows->setup;
    EXPECT_EQ(formControl<QComboBox>(setup, "securityCombo")->currentText(), "TLS");
    EXPECT_EQ(formControl<QLineEdit>(setup, "userEdit")->text(), kUser);
    EXPECT_EQ(formControl<QLineEdit>(setup, "passwordEdit")->text(), "");
    EXPECT_EQ(setup.currentPassword(), kSecret);

    // Another account on a machine without a keyring: one box, then memory.
    run.secrets.reachable = false;
    run.prompts.passwords = {"typed-once"};
    formControl<QLineEdit>(setup, "userEdit")->setText("bob");
    EXPECT_EQ(setup.currentPassword(), "typed-once");
    EXPECT_EQ(setup.currentPassword(), "typed-once");
    EXPECT_EQ(run.prompts.texts(Kind::Password), QStringList{"Password for bob at " + kHost});

    // No user name: no password, and nothing is asked.
    formControl<QLineEdit>(setup, "userEdit")->clear();
    EXPECT_EQ(setup.currentPassword(), "");
    EXPECT_EQ(run.prompts.asked.size(), 1);
}

TEST(SetupWindow, AnUnknownSecurityInTheSettingsIsNone)
{
    for (const char* value : {"SSL", "", "1"}) {
        SCOPED_TRACE(value);
        MailerRun run;
        run.dir.write("skyvane-mailer.ini", QByteArray("[Data]\r\nSecurity=") + value + "\r\n");
        run.start();
        EXPECT_EQ(formControl<QComboBox>(*run.windows->setup, "securityCombo")->currentText(), "None");
    }
}

// The test's session, as the Test button runs it, with the tests' own
// authority as the only trust anchor.
TEST(SetupWindow, TheTestSaysWhetherTheSessionWorkedInTheServersOrTheTlsLayersWords)
{
    using testsupport::TlsSmtpd;
    // The client's security fits the server's in each case, so a failure comes from the password
    // or the certificate alone. The 535 text is the server's reply; the 500 text describes a
    // handshake that never got as far as a login.
    const struct {
        const char* name;
        TlsSmtpd::Security server;
        bool otherHost;
        const char* security;
        QString password;
        const char* report;
    } cases[] = {
        {"STARTTLS and a good password", TlsSmtpd::Security::StartTls, false, "STARTTLS", testsupport::testPassword(),
         "Test passed: the mail server accepted the session."},
        {"TLS and a wrong password", TlsSmtpd::Security::Tls, false, "TLS", "wrong",
         "Test failed: 535 5.7.8 Authentication credentials invalid"},
        {"another host's certificate", TlsSmtpd::Security::Tls, true, "TLS", testsupport::testPassword(),
         "Test failed: 500 TLS handshake failed: The host name did not match any of the valid hosts for this "
         "certificate"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TlsSmtpd::Options options;
        options.security = c.server;
        options.otherHostCertificate = c.otherHost;
        // Declared before the run and the client, so it is destroyed after both and outlives any
        // connection to it.
        TlsSmtpd server(options);
        MailerRun run;
        run.start();
        SetupWindow& setup = *run.windows->setup;
        fill(setup, server.port(), c.security, testsupport::testUser(), c.password);
        TSyncSmtpCli client;
        ASSERT_TRUE(setup.applyTo(client));
        client.CaFile = testsupport::testCertificates().caFile;
        EXPECT_EQ(SessionTest(client), c.report);
        // The session is closed after a failure just as after a success.
        EXPECT_FALSE(client.Connected());
    }
}

// The password reaches the server and no other place.
TEST(SetupWindow, ThePasswordIsNowhereButInTheKeyring)
{
    using testsupport::TlsSmtpd;
    TlsSmtpd server({});
    CapturedOutput output;
    MailerRun run;
    run.start();
    SetupWindow& setup = *run.windows->setup;
    const QString password = testsupport::testPassword();
    fill(setup, server.port(), "STARTTLS", testsupport::testUser(), password);
    TSyncSmtpCli client;
    ASSERT_TRUE(setup.applyTo(client));
    client.CaFile = testsupport::testCertificates().caFile;
    client.OnDisplay = [&](TCustomSmtpClient*, const QString& line) {
        formControl<DisplayArea>(run.form(), "displayArea")->appendLine(line);
    };
    EXPECT_EQ(SessionTest(client), "Test passed: the mail server accepted the session.");
    const QStringList shown = formControl<DisplayArea>(run.form(), "displayArea")->lines();
    run.stop();
    const QByteArray printed = output.stop();

    EXPECT_EQ(run.secrets.entries.value(testsupport::testUser() + "@localhost"), password);
    EXPECT_TRUE(shown.contains("> AUTH PLAIN ****"));
    for (const QString& line : shown)
        EXPECT_FALSE(line.contains(password));
    EXPECT_FALSE(run.dir.read("skyvane-mailer.ini").contains(password.toLatin1()));
    EXPECT_FALSE(run.log().contains(password.toLatin1()));
    EXPECT_FALSE(printed.contains(password.toLatin1()));
}

TEST(SetupWindow, TheTestButtonShowsTheFailureAndACancelledPasswordBoxTestsNothing)
{
    MailerRun run;
    run.start();
    SetupWindow& setup = *run.windows->setup;
    const quint16 port = testsupport::freePort(); // nothing listens there
    fill(setup, port, "None", "", "");
    formControl<QToolButton>(setup, "testButton")->click();
    EXPECT_EQ(run.prompts.texts(Kind::Message),
              QStringList{"Test failed: 500 Connection refused (Winsock error #10061)\n\n"
                          "Sender check for example.invalid:\nWarning: example.invalid is a reserved name that never "
                          "exists: set the From address to one of your own"});
    EXPECT_TRUE(formControl<QToolButton>(setup, "testButton")->isEnabled());

    run.prompts.clear();
    run.secrets.reachable = false;
    fill(setup, port, "STARTTLS", kUser, "");
    formControl<QToolButton>(setup, "testButton")->click();
    EXPECT_EQ(run.prompts.texts(Kind::Password), QStringList{"Password for " + kUser + " at localhost"});
    EXPECT_EQ(run.prompts.texts(Kind::Message), QStringList{});
}

// Only an https page may unsubscribe with one click: Save says why anything
// else is refused and keeps the window open; the settings keep both choices.
TEST(SetupWindow, TheUnsubscribeUrlMustBeHttpsAndIsKeptWithTheHeaderChoice)
{
    MailerRun run;
    run.start();
    SetupWindow& setup = *run.form().setup();
    EXPECT_TRUE(formControl<QCheckBox>(setup, "listUnsubscribeBox")->isChecked());
    EXPECT_EQ(formControl<QLineEdit>(setup, "unsubscribeUrlEdit")->text(), "");
    const QString good = QStringLiteral("https://example.com/leave?a={address}");
    for (const QString& refused : {QStringLiteral("http://example.com/leave?a={address}"),
                                   QStringLiteral("mailto:leave@example.com"), QStringLiteral("https://")}) {
        SCOPED_TRACE(refused.toStdString());
        setup.showSetup();
        formControl<QLineEdit>(setup, "unsubscribeUrlEdit")->setText(refused);
        run.prompts.clear();
        formControl<QToolButton>(setup, "saveButton")->click();
        ASSERT_EQ(run.prompts.texts(Kind::Message).size(), 1);
        EXPECT_TRUE(run.prompts.texts(Kind::Message)[0].startsWith("The Unsubscribe URL must be a web address that "
                                                                   "starts with https://"));
        EXPECT_TRUE(setup.isVisible());
    }
    formControl<QLineEdit>(setup, "unsubscribeUrlEdit")->setText(good);
    run.prompts.clear();
    formControl<QToolButton>(setup, "saveButton")->click();
    EXPECT_TRUE(run.prompts.asked.isEmpty());
    EXPECT_FALSE(setup.isVisible());
    EXPECT_EQ(setup.unsubscribeOptions().urlTemplate, good);
    formControl<QCheckBox>(setup, "listUnsubscribeBox")->setChecked(false);
    run.stop();
    EXPECT_TRUE(run.dir.read("skyvane-mailer.ini")
                    .contains("\r\nListUnsubscribe=0\r\nUnsubscribeUrl=" + good.toLatin1() + "\r\n"));

    MailerRun again;
    again.dir.write("skyvane-mailer.ini", run.dir.read("skyvane-mailer.ini"));
    again.start();
    EXPECT_FALSE(formControl<QCheckBox>(*again.form().setup(), "listUnsubscribeBox")->isChecked());
    EXPECT_EQ(formControl<QLineEdit>(*again.form().setup(), "unsubscribeUrlEdit")->text(), good);
}
