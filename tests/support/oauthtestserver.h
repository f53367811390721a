#pragma once

#include "oauth/browser.h"
#include "oauth/oauthprovider.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTcpServer>
#include <QUrl>

class QTcpSocket;

namespace testsupport {

// An OAuth 2.0 authorization server for the tests, over plain HTTP on
// 127.0.0.1, as strict as a provider's: its authorize page redirects to the
// client's loopback redirect URI with a code and the state, its token
// endpoint gives tokens for a code only once, only to the client ID that
// asked for it and only with the PKCE verifier of its challenge (S256), and
// gives fresh access tokens for a refresh token until that is revoked.
// Every access token it issued is written to tokenFile(), one a line, for
// the SMTP server that accepts them. It runs in the test's thread.
class OAuthTestServer : public QObject {
public:
    // How the authorize page answers.
    enum class Answer {
        Code,         // redirect with the code and the state
        WrongState,   // the state changed
        ReplayedCode, // the code and state of the sign-in before, to this one's redirect URI
        OtherPort,    // to the redirect URI's host at another port (a listener of the server's own)
        OtherHost,    // to "localhost" at the redirect URI's port
        Denied,       // error=access_denied, as when the user declines
    };

    explicit OAuthTestServer(const QString& tokenFile);

    QString clientId = QStringLiteral("skyvane-test-client");
    Answer answer = Answer::Code;
    int tokenDelayMs = 0;    // the token endpoint answers so late
    bool tokenFails = false; // the token endpoint answers 500
    qint64 expiresIn = 3600; // of each access token

    // The Custom provider's account with this server's endpoints and client ID.
    OAuthAccount account() const;
    QString authorizationUrl() const;
    QString tokenUrl() const;
    QString tokenFile() const { return m_tokenFile; }

    // Refresh tokens issued; revoking makes each one answer invalid_grant.
    QSet<QString> refreshTokens() const { return m_refreshTokens; }
    void revokeRefreshTokens() { m_revoked.unite(m_refreshTokens); }
    QStringList accessTokens() const { return m_accessTokens; }
    // The grants of the token requests in order ("authorization_code", "refresh_token").
    QStringList grants() const { return m_grants; }
    // What the token endpoint refused, in order ("invalid_grant: code used").
    QStringList refusals() const { return m_refusals; }
    // The requests the listener at the other port received.
    int elsewhereRequests() const { return m_elsewhereRequests; }

private:
    struct Grant {
        QString clientId;
        QString redirectUri;
        QByteArray challenge;
        QString state;
        bool used = false;
    };
    void accept(QTcpServer& server, bool elsewhere);
    void read(QTcpSocket* socket, bool elsewhere);
    void respond(QTcpSocket* socket, const QByteArray& method, const QUrl& target, const QByteArray& body);
    QByteArray authorize(const QUrl& target);
    QByteArray token(const QByteArray& body);
    QByteArray refuse(const QString& error, const QString& why);
    QByteArray issue(bool withRefreshToken);

    QTcpServer m_server;
    QTcpServer m_elsewhere;
    QString m_tokenFile;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QHash<QString, Grant> m_codes;
    QString m_lastCode;
    QSet<QString> m_refreshTokens;
    QSet<QString> m_revoked;
    QStringList m_accessTokens;
    QStringList m_grants;
    QStringList m_refusals;
    int m_elsewhereRequests = 0;
};

// A stand-in for the user's browser: it gets the page and follows each
// redirect as a browser does, and keeps the text of the page it ends at.
class FollowingBrowser : public Browser {
public:
    bool open(const QUrl& url) override;

    QList<QUrl> opened;  // every URL open() was given
    QByteArray lastPage; // the body of the page the last visit ended at
    int visits = 0;      // the visits that ended (page or error)

private:
    QNetworkAccessManager m_network;
};

} // namespace testsupport
