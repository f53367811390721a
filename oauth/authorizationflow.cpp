/*
 * Runs one browser sign-in from start to finish and returns either tokens or a response whose
 * failure text says what stopped it. The endpoints are checked first, then a local receiver
 * listens, the browser opens the provider's page, and the receiver's answer is checked before its
 * code is exchanged. The random state ties the answer to this request, and the PKCE pair ties the
 * code to this program: the challenge goes out in the URL, the verifier only with the exchange. A
 * failing step returns at once, so the later ones never run.
 */
#include "authorizationflow.h"

#include "oauth/browser.h"
#include "oauth/pkce.h"
#include "oauth/redirectreceiver.h"

#include <QUrlQuery>

namespace {

TokenResponse failed(const QString& why)
{
    TokenResponse r;
    r.failure = why;
    return r;
}

} // namespace

AuthorizationFlow::AuthorizationFlow(Browser& browser, QNetworkAccessManager& network)
    : m_browser(browser), m_network(network)
{
}

TokenResponse AuthorizationFlow::signIn(const OAuthAccount& account, const QString& loginHint)
{
    const OAuthEndpoints endpoints = endpointsOf(account);
    // The trimmed ID is tested here and sent below, so an ID of blanks counts as missing.
    if (account.clientId.trimmed().isEmpty())
        return failed(QStringLiteral("Enter the client ID of your own registration with the provider"));
    // Both before the browser opens: a code must never be had for an endpoint it cannot go to.
    for (const auto& [url, which] : {std::pair{endpoints.authorization, QStringLiteral("authorization URL")},
                                     std::pair{endpoints.token, QStringLiteral("token URL")}})
        if (const QString problem = endpointUrlProblem(url, which); !problem.isEmpty())
            return failed(problem);

    // Listening comes before the URL is built, because redirect_uri has to name the port the
    // receiver got. The receiver lives until the end of the function, since the exchange has to
    // repeat the same redirect URI.
    RedirectReceiver receiver;
    if (!receiver.listen())
        return failed(QStringLiteral("No port on 127.0.0.1 could be opened for the sign-in's answer"));
    const pkce::Pair proof = pkce::make();
    const QString state = QString::fromLatin1(pkce::randomText(24));

    FormFields fields{
        {QStringLiteral("response_type"), QStringLiteral("code")},
        {QStringLiteral("client_id"), account.clientId.trimmed()},
        {QStringLiteral("redirect_uri"), receiver.redirectUri()},
        {QStringLiteral("scope"), endpoints.scopes},
        {QStringLiteral("state"), state},
        {QStringLiteral("code_challenge"), QString::fromLatin1(proof.challenge)},
        {QStringLiteral("code_challenge_method"), QStringLiteral("S256")},
    };
    // Left out when empty, so that the provider asks for the account itself.
    if (!loginHint.isEmpty())
        fields.append({QStringLiteral("login_hint"), loginHint});
    if (account.provider == OAuthProvider::Google) {
        // A refresh token, and a fresh one each time the user signs in again.
        fields.append({QStringLiteral("access_type"), QStringLiteral("offline")});
        fields.append({QStringLiteral("prompt"), QStringLiteral("consent")});
    }
    QUrl url = endpoints.authorization;
    // An endpoint may bring a query of its own, which is kept in front: "a=b" becomes
    // "a=b&response_type=code" and so on. Both parts are already percent-encoded, so they are
    // joined as encoded text.
    const QString given = url.query(QUrl::FullyEncoded);
    url.setQuery((given.isEmpty() ? QString() : given + QLatin1Char('&')) + QString::fromLatin1(formEncoded(fields)),
                 QUrl::StrictMode);

    if (!m_browser.open(url))
        return failed(QStringLiteral("The browser could not be opened for the sign-in"));
    const std::optional<QUrlQuery> answer = receiver.waitForAnswer(answerTimeoutMs);
    // Dividing by a floating-point number keeps fractions in the message: 300000 ms reads as 5
    // minutes, 90000 ms as 1.5.
    if (!answer)
        return failed(QStringLiteral("No answer from the sign-in in the browser within %1 minutes")
                          .arg(answerTimeoutMs / 60000.0));
    // The state is compared before anything else in the answer is read, so neither an error nor a
    // code from a foreign answer is acted on. An answer without a state yields an empty string and
    // fails here too.
    if (answer->queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != state)
        return failed(QStringLiteral(
            "The sign-in's answer does not belong to this sign-in (its state differs); it was not used"));
    if (const QString error = answer->queryItemValue(QStringLiteral("error"), QUrl::FullyDecoded); !error.isEmpty()) {
        const QString description = answer->queryItemValue(QStringLiteral("error_description"), QUrl::FullyDecoded);
        // Both texts go into one arg call, which fills the places in a single pass, so a "%2"
        // within the provider's error stays as it is. The description is cut to 300 characters.
        return failed(
            QStringLiteral("The provider refused the sign-in: %1%2")
                .arg(error, description.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(description.left(300))));
    }
    const QString code = answer->queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (code.isEmpty())
        return failed(QStringLiteral("The sign-in's answer holds no authorization code"));

    TokenEndpoint tokens(m_network);
    tokens.timeoutMs = tokenTimeoutMs;
    TokenResponse response = tokens.exchangeCode(endpoints, account, code, proof.verifier, receiver.redirectUri());
    // An exchange that succeeds without a refresh token is still reported as a failure, because
    // OAuthTokens needs that token to fetch later access tokens without the browser.
    if (response.ok() && response.refreshToken.isEmpty())
        response.failure = QStringLiteral("The provider gave no refresh token: check that the scopes allow "
                                          "offline access (offline_access for Microsoft)");
    return response;
}
