#pragma once

#include <QString>
#include <QUrl>

// Where a provider signs users in, and which access to mail it grants. The
// client ID is the user's own registration with the provider: none ships.
enum class OAuthProvider { Google, Microsoft, Custom };

struct OAuthAccount {
    OAuthProvider provider = OAuthProvider::Google;
    QString clientId;
    // Google's desktop clients come with a client secret that Google itself
    // says is not secret there; the other providers' native clients have none.
    QString clientSecret;
    QString tenant = QStringLiteral("common"); // Microsoft: a tenant's ID or domain, or common
    // Custom only; the others have theirs built in.
    QString authorizationUrl;
    QString tokenUrl;
    QString scopes; // separated by spaces
};

struct OAuthEndpoints {
    QUrl authorization;
    QUrl token;
    QString scopes;
};

OAuthEndpoints endpointsOf(const OAuthAccount& account);

// The providers by the names the setup window shows, in its order.
QString providerName(OAuthProvider provider);
OAuthProvider providerNamed(const QString& name); // Google for an unknown name

// The provider's pages and its token endpoint are reached over https only,
// but for a server on this machine (the loopback addresses), where nothing
// crosses a network. Empty when url is usable, else why not; which names the
// URL in the text ("token URL").
QString endpointUrlProblem(const QUrl& url, const QString& which);
bool isLoopbackHost(const QString& host);
