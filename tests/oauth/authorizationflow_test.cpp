// The sign-in through the browser against the tests' own authorization
// server, and the answers it must not take.
#include "oauth/pkce.h"
#include "oauth/tokenendpoint.h"
#include "signin.h"

#include <QTcpSocket>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

using testsupport::OAuthTestServer;
using Answer = OAuthTestServer::Answer;

// When no page was opened, value(0) gives an empty URL and so an empty query, and the checks on it
// fail one by one instead of the test stopping on a bad index.
QUrlQuery openedQuery(const SignIn& s)
{
    return QUrlQuery(s.browser.opened.value(0));
}

// Blocks without an event loop for up to two seconds; a refused connection and one that times out
// both count as false.
bool canConnect(const QUrl& url)
{
    QTcpSocket socket;
    socket.connectToHost(url.host(), quint16(url.port()));
    return socket.waitForConnected(2000);
}

} // namespace

TEST(AuthorizationFlow, SignsInThroughTheBrowserAndExchangesTheCodeWithItsVerifier)
{
    SignIn s;
    const TokenResponse tokens = s.flow.signIn(s.account, QStringLiteral("user@mail.test"));
    ASSERT_TRUE(tokens.ok()) << tokens.failure.toStdString();
    // Comparing with a list of one also shows that the server issued no second access token.
    EXPECT_EQ(s.server.accessTokens(), QStringList{tokens.accessToken});
    EXPECT_TRUE(s.server.refreshTokens().contains(tokens.refreshToken));
    EXPECT_EQ(tokens.expiresIn, 3600);
    EXPECT_EQ(s.server.grants(), QStringList{"authorization_code"});

    const QUrlQuery q = openedQuery(s);
    EXPECT_EQ(q.queryItemValue("code_challenge_method"), "S256");
    // FullyDecoded undoes the percent escapes, so the two scopes compare as plain text with the
    // space between them.
    EXPECT_EQ(q.queryItemValue("scope", QUrl::FullyDecoded), "https://mail.test/ offline_access");
    EXPECT_EQ(q.queryItemValue("login_hint", QUrl::FullyDecoded), "user@mail.test");
    EXPECT_GE(q.queryItemValue("state").size(), 32);
    // The port is chosen at run time, so only its presence is checked: QUrl::port() gives -1 for a
    // URL that names none.
    const QUrl redirect(q.queryItemValue("redirect_uri", QUrl::FullyDecoded));
    EXPECT_EQ(redirect.host(), "127.0.0.1");
    EXPECT_EQ(redirect.path(), "/");
    EXPECT_GT(redirect.port(), 0);

    EXPECT_EQ(s.browser.lastPage, "You can close this window");
    EXPECT_FALSE(canConnect(redirect)); // one answer, then nothing listens
}

TEST(AuthorizationFlow, EverySignInHasItsOwnStateAndVerifier)
{
    SignIn s;
    // Both sign-ins go through the same flow object, so anything it kept from the first would show
    // up in the second; the browser lists the opened pages in order.
    ASSERT_TRUE(s.flow.signIn(s.account).ok());
    ASSERT_TRUE(s.flow.signIn(s.account).ok());
    const QUrlQuery first(s.browser.opened.value(0));
    const QUrlQuery second(s.browser.opened.value(1));
    EXPECT_NE(first.queryItemValue("state"), second.queryItemValue("state"));
    EXPECT_NE(first.queryItemValue("code_challenge"), second.queryItemValue("code_challenge"));
    // A fixed pair pins the exact encoding, which comparing two random challenges cannot: the
    // SHA-256 hash of 32 bytes in base64url without padding, 43 characters.
    EXPECT_EQ(pkce::challengeOf("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
              "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"); // RFC 7636 appendix B
}

// Nothing that did not come back the way it was sent gets a token.
TEST(AuthorizationFlow, AnswersThatMustNotBeTakenFailSafely)
{
    // The failure is a fragment looked for anywhere in the message. The two misdirected answers
    // count as no answer at all, so these rows wait for the 2-second limit that SignIn sets.
    const struct {
        const char* name;
        Answer answer;
        const char* failure;
        bool signInBefore; // a sign-in ran before this one
    } cases[] = {
        {"a wrong state", Answer::WrongState, "does not belong to this sign-in", false},
        {"the code and state of the sign-in before", Answer::ReplayedCode, "does not belong to this sign-in", true},
        {"a redirect to another port", Answer::OtherPort, "No answer from the sign-in", false},
        {"a redirect to another host name", Answer::OtherHost, "No answer from the sign-in", false},
        {"the user declined", Answer::Denied, "The provider refused the sign-in: access_denied", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignIn s;
        // This has to run while the server still answers normally: it leaves behind a used code
        // and state for the replay. A failed ASSERT ends the whole test, not just this row.
        if (c.signInBefore) {
            ASSERT_TRUE(s.flow.signIn(s.account).ok());
        }
        // Taken after the earlier sign-in, so the replay row starts with one token and the others
        // with none; the refused sign-in must leave the list as it is.
        const QStringList tokensBefore = s.server.accessTokens();
        s.server.answer = c.answer;
        const TokenResponse tokens = s.flow.signIn(s.account);
        EXPECT_FALSE(tokens.ok());
        EXPECT_TRUE(tokens.failure.contains(QLatin1String(c.failure))) << tokens.failure.toStdString();
        EXPECT_TRUE(tokens.accessToken.isEmpty());
        EXPECT_EQ(s.server.accessTokens(), tokensBefore);
        // The single grant in the replay row is the earlier sign-in's own exchange.
        EXPECT_EQ(s.server.grants().size(), c.signInBefore ? 1 : 0); // the code never went to the token endpoint
    }
}

TEST(AuthorizationFlow, AnEndpointThatFailsOrIsUnsafeGivesNoToken)
{
    const struct {
        const char* name;
        const char* authorizationUrl; // null: the server's
        const char* tokenUrl;         // null: the server's
        bool fails;
        // 4000 ms is twice the token limit of 2000 ms in SignIn, which is where the "2 seconds" of
        // the message comes from.
        int delayMs;
        const char* failure;
        // False for a bad token URL too: both URLs are checked before the browser opens, so nobody
        // signs in only to fail at the exchange.
        bool browserOpened;
    } cases[] = {
        {"a token endpoint over plain http to another machine", nullptr, "http://auth.example.invalid/token", false, 0,
         "The token URL must use https: http://auth.example.invalid/token", false},
        {"no token URL", nullptr, "", false, 0, "The token URL is not a valid URL", false},
        {"an authorization page over plain http", "http://login.example.invalid/authorize", nullptr, false, 0,
         "The authorization URL must use https: http://login.example.invalid/authorize", false},
        {"HTTP 500", nullptr, nullptr, true, 0, "The token endpoint answered HTTP 500", true},
        {"too slow", nullptr, nullptr, false, 4000,
         "The token endpoint could not be reached: no answer within 2 seconds", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SignIn s;
        if (c.authorizationUrl)
            s.account.authorizationUrl = QString::fromLatin1(c.authorizationUrl);
        // Tests the pointer, not the text: "" replaces the server's URL with an empty one, while
        // null keeps it.
        if (c.tokenUrl)
            s.account.tokenUrl = QString::fromLatin1(c.tokenUrl);
        s.server.tokenFails = c.fails;
        s.server.tokenDelayMs = c.delayMs;
        const TokenResponse tokens = s.flow.signIn(s.account);
        EXPECT_FALSE(tokens.ok());
        EXPECT_TRUE(tokens.failure.startsWith(QLatin1String(c.failure))) << tokens.failure.toStdString();
        EXPECT_EQ(!s.browser.opened.isEmpty(), c.browserOpened);
        EXPECT_TRUE(tokens.accessToken.isEmpty());
    }
}

TEST(AuthorizationFlow, ARefreshTokenGivesFreshAccessTokensUntilItIsRevoked)
{
    SignIn s;
    const TokenResponse first = s.flow.signIn(s.account);
    ASSERT_TRUE(first.ok()) << first.failure.toStdString();
    TokenEndpoint endpoint(s.network);
    // The same endpoints serve all the refreshes below, so only the state of the token or the
    // client ID differs between them.
    const OAuthEndpoints endpoints = endpointsOf(s.account);

    const TokenResponse refreshed = endpoint.refresh(endpoints, s.account, first.refreshToken);
    ASSERT_TRUE(refreshed.ok()) << refreshed.failure.toStdString();
    EXPECT_NE(refreshed.accessToken, first.accessToken);
    EXPECT_TRUE(s.server.accessTokens().contains(refreshed.accessToken));

    // The token that has just worked is sent again unchanged, so the refusal can only come from
    // the revocation.
    s.server.revokeRefreshTokens();
    const TokenResponse revoked = endpoint.refresh(endpoints, s.account, first.refreshToken);
    EXPECT_FALSE(revoked.ok());
    EXPECT_EQ(revoked.error, "invalid_grant");
    // The error holds the bare code for a caller to compare, while the failure is the text to
    // show, with the server's description in brackets after the code.
    EXPECT_EQ(revoked.failure, "The token endpoint refused: invalid_grant (refresh token revoked)");

    OAuthAccount stranger = s.account;
    // The refresh token is revoked by now, yet the answer is invalid_client and not invalid_grant:
    // the server looks at the client before the token.
    stranger.clientId = QStringLiteral("someone-else");
    EXPECT_EQ(endpoint.refresh(endpoints, stranger, first.refreshToken).error, "invalid_client");
}

TEST(AuthorizationFlow, TheProvidersEndpointsAndScopes)
{
    // Left as constructed, an account gets Google's endpoints; Microsoft has to be chosen.
    OAuthAccount google;
    const OAuthEndpoints g = endpointsOf(google);
    EXPECT_EQ(g.scopes, "https://mail.google.com/");
    EXPECT_EQ(g.token.scheme(), "https");
    OAuthAccount microsoft;
    microsoft.provider = OAuthProvider::Microsoft;
    microsoft.tenant = QStringLiteral("contoso.onmicrosoft.com");
    const OAuthEndpoints m = endpointsOf(microsoft);
    EXPECT_EQ(m.authorization.toString(),
              "https://login.microsoftonline.com/contoso.onmicrosoft.com/oauth2/v2.0/authorize");
    EXPECT_EQ(m.scopes, "https://outlook.office.com/SMTP.Send offline_access");
    // An empty tenant becomes "common" in the path, rather than leaving an empty segment there.
    microsoft.tenant.clear();
    EXPECT_EQ(endpointsOf(microsoft).token.toString(), "https://login.microsoftonline.com/common/oauth2/v2.0/token");
    // The tenant must stay one segment of the path. Its slashes become %2F and its question mark
    // %3F, so it can neither climb to another path nor start a query; toEncoded keeps these
    // escapes visible for the comparison.
    microsoft.tenant = QStringLiteral("a/../b?x");
    EXPECT_EQ(endpointsOf(microsoft).token.toEncoded(),
              "https://login.microsoftonline.com/a%2F..%2Fb%3Fx/oauth2/v2.0/token");
}
