/*
 * Copies settings between a MailerSettings and the "Data" section of an IniFile, through tables
 * that pair a key with a member. read() and write() walk the same three tables, so a row added to
 * a table is both read and written. The unsubscribe switch, its URL and the message format stand
 * outside the tables and must be kept in step in both functions by hand. Order matters to write()
 * alone, which sets the keys table by table.
 */
#include "mailing/mailersettings.h"

#include "platform/inifile.h"

#include <QList>

namespace {

constexpr char kData[] = "Data";

// The keys in the order they are written: the first seven, "Security" and
// "AuthUser", the List-Unsubscribe header's "ListUnsubscribe" (1 or 0) and
// "UnsubscribeUrl", the pace, the sign-in, then the message's format.
struct TextKey {
    const char* key;
    // A pointer to member names the field without an object; s.*k.value applies it when reading
    // and this->*k.value when writing.
    QString MailerSettings::*value;
};
struct IntegerKey {
    const char* key;
    int MailerSettings::*value;
};

const QList<TextKey> kFirstKeys = {
    {"MailServer", &MailerSettings::mailServer},
    {"SmtpPort", &MailerSettings::smtpPort},
    {"From", &MailerSettings::from},
    {"SignOn", &MailerSettings::signOn},
    {"MbxFile", &MailerSettings::mbxFile},
    {"LstFile", &MailerSettings::lstFile},
    {"MtgFile", &MailerSettings::mtgFile},
    {"Security", &MailerSettings::security},
    {"AuthUser", &MailerSettings::authUser},
};
const QList<IntegerKey> kPaceKeys = {
    {"MessagesPerMinute", &MailerSettings::messagesPerMinute},
    {"MessagesPerDay", &MailerSettings::messagesPerDay},
    {"Retries", &MailerSettings::retries},
};
const QList<TextKey> kSignInKeys = {
    {"Authentication", &MailerSettings::authentication},
    {"OAuthProvider", &MailerSettings::oauthProvider},
    {"OAuthClientId", &MailerSettings::oauthClientId},
    {"OAuthClientSecret", &MailerSettings::oauthClientSecret},
    {"OAuthTenant", &MailerSettings::oauthTenant},
    {"OAuthAuthorizationUrl", &MailerSettings::oauthAuthorizationUrl},
    {"OAuthTokenUrl", &MailerSettings::oauthTokenUrl},
    {"OAuthScopes", &MailerSettings::oauthScopes},
};

} // namespace

MailerSettings MailerSettings::read(const IniFile& ini, const MailerSettings& defaults)
{
    MailerSettings s = defaults;
    for (const QList<TextKey>* keys : {&kFirstKeys, &kSignInKeys})
        for (const TextKey& k : *keys)
            s.*k.value = ini.readString(kData, k.key, defaults.*k.value);
    // A number other than 0 turns the header on, while write() puts just 1 or 0: a stored 2 reads
    // as true and goes back as 1.
    s.listUnsubscribe = ini.readInteger(kData, "ListUnsubscribe", defaults.listUnsubscribe ? 1 : 0) != 0;
    s.unsubscribeUrl = ini.readString(kData, "UnsubscribeUrl", defaults.unsubscribeUrl);
    for (const IntegerKey& k : kPaceKeys)
        s.*k.value = ini.readInteger(kData, k.key, defaults.*k.value);
    s.messageFormat = ini.readString(kData, "MessageFormat", defaults.messageFormat);
    return s;
}

void MailerSettings::write(IniFile& ini) const
{
    for (const TextKey& k : kFirstKeys)
        ini.writeString(kData, k.key, this->*k.value);
    // Written between the tables to keep the file's key order, so the first table cannot simply be
    // joined with the sign-in keys.
    ini.writeInteger(kData, "ListUnsubscribe", listUnsubscribe ? 1 : 0);
    ini.writeString(kData, "UnsubscribeUrl", unsubscribeUrl);
    for (const IntegerKey& k : kPaceKeys)
        ini.writeInteger(kData, k.key, this->*k.value);
    for (const TextKey& k : kSignInKeys)
        ini.writeString(kData, k.key, this->*k.value);
    ini.writeString(kData, "MessageFormat", messageFormat);
}
