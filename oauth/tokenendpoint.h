#pragma once

#include "oauth/oauthprovider.h"

#include <QList>
#include <QString>
#include <utility>

class QNetworkAccessManager;

using FormFields = QList<std::pair<QString, QString>>;
// application/x-www-form-urlencoded, every byte but the unreserved ones escaped.
QByteArray formEncoded(const FormFields& fields);

// What a token endpoint answered (RFC 6749 5.1, 5.2).
struct TokenResponse {
    QString accessToken;
    QString refreshToken; // empty when the server sent none (it keeps the old one)
    qint64 expiresIn = 0; // seconds; 0 when the server did not say
    QString error;        // the endpoint's error code, such as "invalid_grant"
    QString failure;      // why no token came, in the user's words; empty on success
    bool ok() const { return failure.isEmpty(); }
};

// The token endpoint's two grants for a native client (RFC 6749 4.1.3, 6),
// each one POST that waits in the event loop for the answer, at most
// timeoutMs. The endpoint's URL is checked first (https, but on loopback),
// and a redirect is never followed, so the code and the tokens go nowhere
// else.
class TokenEndpoint {
public:
    explicit TokenEndpoint(QNetworkAccessManager& network);

    int timeoutMs = 30000;

    TokenResponse exchangeCode(const OAuthEndpoints& endpoints, const OAuthAccount& account, const QString& code,
                               const QByteArray& verifier, const QString& redirectUri);
    TokenResponse refresh(const OAuthEndpoints& endpoints, const OAuthAccount& account, const QString& refreshToken);

private:
    TokenResponse post(const QUrl& url, const OAuthAccount& account, FormFields form);

    QNetworkAccessManager& m_network;
};
