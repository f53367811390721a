/*
 * Keeps a user signed in between browser sign-ins. signIn runs the flow and saves its refresh
 * token in the secret store and in memory; accessToken then answers from the held access token or
 * trades the refresh token for a new one. Access tokens stay in memory only. Both maps and the
 * store use the same key, made from the user and the token endpoint's host.
 */
#include "oauthtokens.h"

#include "oauth/tokenendpoint.h"
#include "platform/keyring.h"

OAuthTokens::OAuthTokens(SecretStore& store, QNetworkAccessManager& network) : m_store(store), m_network(network) {}

// As the password's key (user@host), with the token endpoint's host, and
// marked, so that the two never meet.
QString OAuthTokens::key(const OAuthAccount& account, const QString& user)
{
    // One arg call fills both places in a single pass, so a "%2" in the user name is not taken for
    // a placeholder.
    return QStringLiteral("%1@%2 (OAuth 2.0 refresh token)").arg(user, endpointsOf(account).token.host());
}

QString OAuthTokens::signIn(AuthorizationFlow& flow, const OAuthAccount& account, const QString& user)
{
    const TokenResponse response = flow.signIn(account, user);
    if (!response.ok())
        return response.failure;
    const QString k = key(account, user);
    keepRefreshToken(k, response.refreshToken);
    hold(k, response);
    return {};
}

bool OAuthTokens::signedIn(const OAuthAccount& account, const QString& user)
{
    // No server is asked: a revoked token still counts as signed in until accessToken has it
    // refused.
    return !refreshToken(key(account, user)).isEmpty();
}

OAuthTokens::Access OAuthTokens::accessToken(const OAuthAccount& account, const QString& user, bool renew)
{
    const QString k = key(account, user);
    // A held token is used only while at least MinimumLifeMs remain, so that it does not run out
    // just after it is handed over. renew skips it even when it is still fresh.
    if (const auto held = m_held.constFind(k);
        !renew && held != m_held.constEnd() && held->expires.remainingTime() >= MinimumLifeMs)
        return {held->accessToken, {}, false};
    // Dropped before the refresh, so that a failed one leaves no old token behind.
    m_held.remove(k);

    const QString refresh = refreshToken(k);
    if (refresh.isEmpty())
        return {{}, QStringLiteral("Not signed in with OAuth 2.0 for %1: sign in in the Setup window").arg(user), true};
    TokenEndpoint endpoint(m_network);
    endpoint.timeoutMs = tokenTimeoutMs;
    const TokenResponse response = endpoint.refresh(endpointsOf(account), account, refresh);
    // invalid_grant means the refresh token itself is no longer accepted, so it is dropped and the
    // last value of the result is true, as when none is kept. Other failures below give false and
    // leave the token in place for a later try.
    if (response.error == QLatin1String("invalid_grant")) {
        keepRefreshToken(k, {});
        return {{},
                QStringLiteral("The sign-in for %1 has expired or was revoked: sign in again in the Setup window (%2)")
                    .arg(user, response.failure),
                true};
    }
    if (!response.ok())
        return {{}, response.failure, false};
    // A response without a refresh token means that the current one stays valid; storing the empty
    // value would sign the user out.
    if (!response.refreshToken.isEmpty() && response.refreshToken != refresh)
        keepRefreshToken(k, response.refreshToken); // the provider rotates it
    hold(k, response);
    return {response.accessToken, {}, false};
}

QString OAuthTokens::refreshToken(const QString& key)
{
    // An empty entry counts as known too, so a dropped token is not read from the store again.
    if (const auto known = m_refreshTokens.constFind(key); known != m_refreshTokens.constEnd())
        return *known;
    QString stored;
    // A failed read is not remembered, so the next call asks the store again.
    if (m_store.read(key, stored) != SecretStore::Result::Done)
        return {};
    m_refreshTokens.insert(key, stored);
    return stored;
}

// An empty token drops the one kept: the store has nothing to erase with,
// so it keeps an empty entry, which reads as none.
void OAuthTokens::keepRefreshToken(const QString& key, const QString& token)
{
    m_refreshTokens.insert(key, token);
    m_store.write(key, token);
}

void OAuthTokens::hold(const QString& key, const TokenResponse& response)
{
    // expiresIn is in seconds and the timer takes milliseconds: 3600 becomes 3600000, counted from
    // now.
    m_held.insert(key, {response.accessToken, QDeadlineTimer(response.expiresIn * 1000)});
}
