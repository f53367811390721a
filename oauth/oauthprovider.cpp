/*
 * Turns the account settings into the endpoints and scopes a sign-in uses, maps providers to their
 * display names and back, and judges whether an endpoint URL may be used. endpointsOf does not
 * reject bad input; AuthorizationFlow passes its URLs to endpointUrlProblem before it opens the
 * browser.
 */
#include "oauthprovider.h"

#include <QHostAddress>

OAuthEndpoints endpointsOf(const OAuthAccount& account)
{
    switch (account.provider) {
    case OAuthProvider::Google:
        return {QUrl(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth")),
                QUrl(QStringLiteral("https://oauth2.googleapis.com/token")),
                QStringLiteral("https://mail.google.com/")};
    case OAuthProvider::Microsoft: {
        // The tenant is percent-encoded so that it stays one path segment: "a/b" becomes "a%2Fb".
        // A blank one falls back to common.
        const QString tenant = account.tenant.trimmed().isEmpty() ? QStringLiteral("common") : account.tenant.trimmed();
        const QString base = QStringLiteral("https://login.microsoftonline.com/%1/oauth2/v2.0/")
                                 .arg(QString::fromLatin1(QUrl::toPercentEncoding(tenant)));
        return {QUrl(base + QLatin1String("authorize")), QUrl(base + QLatin1String("token")),
                QStringLiteral("https://outlook.office.com/SMTP.Send offline_access")};
    }
    case OAuthProvider::Custom: break;
    }
    // Strict parsing leaves a malformed URL invalid instead of repairing it, so that
    // endpointUrlProblem can report it. Runs of blanks or line ends between scopes shrink to one
    // blank.
    return {QUrl(account.authorizationUrl.trimmed(), QUrl::StrictMode),
            QUrl(account.tokenUrl.trimmed(), QUrl::StrictMode), account.scopes.simplified()};
}

QString providerName(OAuthProvider provider)
{
    switch (provider) {
    case OAuthProvider::Google: return QStringLiteral("Google");
    case OAuthProvider::Microsoft: return QStringLiteral("Microsoft 365 / Outlook.com");
    case OAuthProvider::Custom: break;
    }
    return QStringLiteral("Custom");
}

OAuthProvider providerNamed(const QString& name)
{
    // Comparing with providerName keeps both directions in step; a renamed provider needs a change
    // in one place only.
    for (const OAuthProvider p : {OAuthProvider::Google, OAuthProvider::Microsoft, OAuthProvider::Custom})
        if (providerName(p).compare(name, Qt::CaseInsensitive) == 0)
            return p;
    return OAuthProvider::Google;
}

bool isLoopbackHost(const QString& host)
{
    const QHostAddress address(host);
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || (!address.isNull() && address.isLoopback());
}

QString endpointUrlProblem(const QUrl& url, const QString& which)
{
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("The %1 is not a valid URL: %2").arg(which, url.toDisplayString());
    // QUrl keeps the scheme in lower case, so "HTTPS" typed by the user matches as well.
    if (url.scheme() == QLatin1String("https"))
        return {};
    if (url.scheme() == QLatin1String("http") && isLoopbackHost(url.host()))
        return {};
    return QStringLiteral("The %1 must use https: %2").arg(which, url.toDisplayString());
}
