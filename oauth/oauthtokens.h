#pragma once

#include "oauth/authorizationflow.h"
#include "oauth/oauthprovider.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QString>

class QNetworkAccessManager;
class SecretStore;

// The tokens of OAuth 2.0 accounts. A refresh token is kept as a password
// is: in the secret store under the user and the provider's token host, in
// memory only for the run when the store cannot be reached. An access token
// lives in memory only. Neither goes to a file, the log or the screen from
// here.
class OAuthTokens {
public:
    OAuthTokens(SecretStore& store, QNetworkAccessManager& network);

    int tokenTimeoutMs = 30000;
    // A token with less left than this is refreshed before a session.
    static constexpr qint64 MinimumLifeMs = 60 * 1000;

    // Signs in through the browser and keeps what it yields. The failure
    // text is empty on success.
    QString signIn(AuthorizationFlow& flow, const OAuthAccount& account, const QString& user);
    // A refresh token is known for the account (from this run or the store).
    bool signedIn(const OAuthAccount& account, const QString& user);

    struct Access {
        QString token;            // empty on failure
        QString failure;          // why there is none
        bool signInAgain = false; // the refresh token was refused: only a new sign-in helps
    };
    // An access token with at least a minute left: the one in memory, else
    // a fresh one for the refresh token. renew refreshes it whatever is
    // left, once the server refused it. A refused refresh token is dropped,
    // so nothing tries it again: the user must sign in again.
    Access accessToken(const OAuthAccount& account, const QString& user, bool renew = false);

private:
    struct Held {
        QString accessToken;
        QDeadlineTimer expires;
    };
    static QString key(const OAuthAccount& account, const QString& user);
    QString refreshToken(const QString& key);
    void keepRefreshToken(const QString& key, const QString& token);
    void hold(const QString& key, const TokenResponse& response);

    SecretStore& m_store;
    QNetworkAccessManager& m_network;
    QHash<QString, QString> m_refreshTokens; // known this run, by key
    QHash<QString, Held> m_held;             // access tokens, by key
};
