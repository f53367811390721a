#include "app/mainwindow.h"
#include "app/setupwindow.h"
#include "tests/app/mailerrun.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

using Kind = ScriptedPrompts::Kind;

namespace {

const QString kHost = QStringLiteral("smtp.test.invalid");
const QString kUser = QStringLiteral("ann@test.invalid");
const QString kKey = kUser + QLatin1Char('@') + kHost;
const QString kSecret = QStringLiteral("Secret-7f3a9");

} // namespace

TEST(SetupWindow, HasTheSecureSessionControls)
{
    MailerRun run;
    run.start();
    TSetupFrom& setup = *run.windows->setup;
    QStringList items;
    for (int i = 0; i < setup.SecurityCombo->count(); ++i)
        items.append(setup.SecurityCombo->itemText(i));
    EXPECT_EQ(items, (QStringList{"None", "STARTTLS", "TLS"}));
    EXPECT_EQ(setup.SecurityCombo->currentText(), "None");
    EXPECT_EQ(setup.UserEdit->text(), "");
    EXPECT_EQ(setup.PasswordEdit->echoMode(), QLineEdit::Password);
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
        TSetupFrom& setup = *run.windows->setup;
        run.form().ToolbarButton979->click();
        setup.HostEdit->setText(kHost);
        setup.SecurityCombo->setCurrentText("STARTTLS");
        setup.UserEdit->setText(kUser);
        setup.PasswordEdit->setText(kSecret);
        if (!c.closeProgramOnly) {
            setup.ToolbarButton971->click();
            EXPECT_EQ(setup.PasswordEdit->text(), "");
            EXPECT_EQ(setup.Password(), kSecret); // from memory or the keyring: nothing is asked
            EXPECT_TRUE(run.prompts.asked.isEmpty());
        }
        run.stop();
        EXPECT_EQ(run.secrets.entries.value(kKey), c.keyring ? kSecret : QString());
        const QByteArray ini = run.dir.read("skyvane-mailer.ini");
        EXPECT_TRUE(ini.endsWith("\r\nMtgFile=c:\\uemp\\emailmsg.ems\r\nSecurity=STARTTLS\r\nAuthUser="
                                 + kUser.toLatin1() + "\r\n"));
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
    TSetupFrom& setup = *run.windows->setup;
    EXPECT_EQ(setup.SecurityCombo->currentText(), "TLS");
    EXPECT_EQ(setup.UserEdit->text(), kUser);
    EXPECT_EQ(setup.PasswordEdit->text(), "");
    EXPECT_EQ(setup.Password(), kSecret);

    // Another account on a machine without a keyring: one box, then memory.
    run.secrets.reachable = false;
    run.prompts.passwords = {"typed-once"};
    setup.UserEdit->setText("bob");
    EXPECT_EQ(setup.Password(), "typed-once");
    EXPECT_EQ(setup.Password(), "typed-once");
    EXPECT_EQ(run.prompts.texts(Kind::Password), QStringList{"Password for bob at " + kHost});

    // No user name: no password, and nothing is asked.
    setup.UserEdit->clear();
    EXPECT_EQ(setup.Password(), "");
    EXPECT_EQ(run.prompts.asked.size(), 1);
}

TEST(SetupWindow, AnUnknownSecurityInTheSettingsIsNone)
{
    for (const char* value : {"SSL", "", "1"}) {
        SCOPED_TRACE(value);
        MailerRun run;
        run.dir.write("skyvane-mailer.ini", QByteArray("[Data]\r\nSecurity=") + value + "\r\n");
        run.start();
        EXPECT_EQ(run.windows->setup->SecurityCombo->currentText(), "None");
    }
}
