// Section "Data" of the settings file without a window, as a front end
// without one reads it.
#include "mailing/mailersettings.h"
#include "platform/inifile.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

namespace {

// A file of another program version: the keys it has count, whatever their
// letter case; the others are the caller's defaults.
TEST(MailerSettings, KeysTheFileLacksAreTheDefaults)
{
    testsupport::TempFolder dir;
    const QString path = dir.write(QStringLiteral("skyvane-mailer.ini"),
                                   "[Data]\r\nmailserver=smtp.example.com\r\nMessagesPerDay=500\r\n"
                                   "ListUnsubscribe=0\r\nRetries=many\r\n");
    MailerSettings defaults;
    defaults.retries = 3;
    const MailerSettings s = MailerSettings::read(IniFile(path), defaults);
    EXPECT_EQ(s.mailServer, "smtp.example.com");
    EXPECT_EQ(s.smtpPort, "smtp");
    EXPECT_EQ(s.from, "you@example.invalid");
    EXPECT_EQ(s.messagesPerDay, 500);
    EXPECT_EQ(s.retries, 3); // not a number
    EXPECT_FALSE(s.listUnsubscribe);
    EXPECT_EQ(s.oauthTenant, "common");
}

// What is written reads back the same, every key in the order the file has
// always held them.
TEST(MailerSettings, WhatIsWrittenReadsBackKeyByKeyInOrder)
{
    testsupport::TempFolder dir;
    const QString path = dir.path(QStringLiteral("skyvane-mailer.ini"));
    MailerSettings s;
    s.mailServer = QStringLiteral("smtp.example.org");
    s.authUser = QStringLiteral("ann");
    s.listUnsubscribe = false;
    s.messagesPerMinute = 30;
    s.oauthScopes = QStringLiteral("mail.send");
    s.messageFormat = QStringLiteral("Markdown");
    {
        IniFile ini(path);
        s.write(ini);
    }
    const MailerSettings back = MailerSettings::read(IniFile(path), MailerSettings());
    EXPECT_EQ(back.mailServer, s.mailServer);
    EXPECT_EQ(back.authUser, s.authUser);
    EXPECT_EQ(back.listUnsubscribe, s.listUnsubscribe);
    EXPECT_EQ(back.messagesPerMinute, s.messagesPerMinute);
    EXPECT_EQ(back.oauthScopes, s.oauthScopes);
    EXPECT_EQ(back.messageFormat, s.messageFormat);
    QList<QByteArray> keys;
    for (const QByteArray& line : dir.read(QStringLiteral("skyvane-mailer.ini")).split('\n'))
        if (line.contains('='))
            keys.append(line.left(line.indexOf('=')));
    EXPECT_EQ(keys, (QList<QByteArray>{"MailServer",     "SmtpPort",          "From",           "SignOn",
                                       "MbxFile",        "LstFile",           "MtgFile",        "Security",
                                       "AuthUser",       "ListUnsubscribe",   "UnsubscribeUrl", "MessagesPerMinute",
                                       "MessagesPerDay", "Retries",           "Authentication", "OAuthProvider",
                                       "OAuthClientId",  "OAuthClientSecret", "OAuthTenant",    "OAuthAuthorizationUrl",
                                       "OAuthTokenUrl",  "OAuthScopes",       "MessageFormat"}));
}

} // namespace
