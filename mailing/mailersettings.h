#pragma once

#include <QString>

class IniFile;

// Section "Data" of the settings file: the server, the sender, the files,
// the sign-in, the List-Unsubscribe header and the pace, each under its key,
// as the window and any other front end of the send run read and write them.
// The defaults are those of a first run. The host and the sender are
// reserved names (RFC 2606) that reach no real server; the host differs
// from the setup window's own placeholder, so a first run gets as far as
// trying it. The sign-on name and the files start empty: an empty sign-on
// greets with the computer's own name, and the file dialogs of an empty
// edit open in the user's documents folder. Nothing secret is kept here: the password and the refresh token
// live in the keyring, and Google's desktop client secret is not secret, as
// Google says.
struct MailerSettings {
    QString mailServer = QStringLiteral("mail.example.invalid");
    QString smtpPort = QStringLiteral("smtp");
    QString from = QStringLiteral("you@example.invalid");
    QString signOn;
    QString mbxFile;
    QString lstFile;
    QString mtgFile;
    QString security = QStringLiteral("None"); // by caption
    QString authUser;
    bool listUnsubscribe = true;
    QString unsubscribeUrl;
    // The pace has no defaults of its own: the caller gives them.
    int messagesPerMinute = 0;
    int messagesPerDay = 0;
    int retries = 0;
    QString authentication = QStringLiteral("Password"); // by caption
    QString oauthProvider = QStringLiteral("Google");    // by caption
    QString oauthClientId;
    QString oauthClientSecret;
    QString oauthTenant = QStringLiteral("common");
    QString oauthAuthorizationUrl;
    QString oauthTokenUrl;
    QString oauthScopes;
    // How the message is meant, by the format control's caption (messageformat.h).
    QString messageFormat = QStringLiteral("Plain text");

    // Every key of the section, a missing one as in defaults.
    static MailerSettings read(const IniFile& ini, const MailerSettings& defaults);
    // Every key, in the order the file has always held them.
    void write(IniFile& ini) const;
};
