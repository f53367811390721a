// The tokens of an account between sessions and runs: the refresh token in
// the keyring, the access token in memory and renewed in time.
#include "oauth/oauthtokens.h"
#include "signin.h"

#include <gtest/gtest.h>

namespace {

const QString user = QStringLiteral("user@mail.test");

// The keyring lives as long as the Account, so a second OAuthTokens made on it finds what the
// first one stored. That is how the tests play the next run of the program.
struct Account : SignIn {
    testsupport::ScopedSecretStore keyring;
};

} // namespace

TEST(OAuthTokens, TheRefreshTokenIsKeptInTheKeyringAndTheAccessTokenOnlyInMemory)
{
    Account a;
    {
        // The inner block destroys this object and the access token in its memory, so only the
        // keyring carries over to nextRun.
        OAuthTokens tokens(a.keyring, a.network);
        EXPECT_FALSE(tokens.signedIn(a.account, user));
        // signIn returns the failure as text, so an empty string means success.
        ASSERT_EQ(tokens.signIn(a.flow, a.account, user), QString());
        EXPECT_TRUE(tokens.signedIn(a.account, user));
        ASSERT_EQ(a.keyring.entries.size(), 1);
        EXPECT_TRUE(a.server.refreshTokens().contains(a.keyring.entries.begin().value()));
        EXPECT_EQ(a.keyring.entries.begin().key(), "user@mail.test@127.0.0.1 (OAuth 2.0 refresh token)");
        EXPECT_EQ(tokens.accessToken(a.account, user).token, a.server.accessTokens().value(0));
        EXPECT_EQ(a.refreshes(), 0);
    }
    // The next run signs in with the keyring's refresh token, without the browser.
    OAuthTokens nextRun(a.keyring, a.network);
    const OAuthTokens::Access access = nextRun.accessToken(a.account, user);
    // Token 0 came from the sign-in and token 1 from the refresh, so value(1) shows that a new one
    // was fetched.
    EXPECT_EQ(access.token, a.server.accessTokens().value(1));
    EXPECT_EQ(a.refreshes(), 1);
    EXPECT_EQ(a.browser.opened.size(), 1);
    for (const QString& accessToken : a.server.accessTokens())
        for (const QString& entry : std::as_const(a.keyring.entries))
            EXPECT_NE(entry, accessToken);
}

TEST(OAuthTokens, AnAccessTokenIsRenewedWithLessThanAMinuteLeftOrOnceRefused)
{
    const struct {
        qint64 expiresIn;
        bool renew;
        // At 59 seconds each renewed token is again short of a minute, so both sessions refresh.
        // At 3600 seconds neither does, unless renew asks for it each time.
        qsizetype refreshes; // for two sessions after the sign-in
    } cases[] = {
        {3600, false, 0},
        {59, false, 2},
        {3600, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expiresIn);
        Account a;
        // Set before the sign-in, because the first access token already carries this lifetime.
        a.server.expiresIn = c.expiresIn;
        OAuthTokens tokens(a.keyring, a.network);
        ASSERT_EQ(tokens.signIn(a.flow, a.account, user), QString());
        for (int session = 0; session < 2; ++session)
            EXPECT_FALSE(tokens.accessToken(a.account, user, c.renew).token.isEmpty());
        EXPECT_EQ(a.refreshes(), c.refreshes);
    }
}

// A refused refresh token asks for a new sign-in once, and is never tried again.
TEST(OAuthTokens, ARevokedRefreshTokenAsksToSignInAgainWithoutTryingItAgain)
{
    Account a;
    OAuthTokens tokens(a.keyring, a.network);
    ASSERT_EQ(tokens.signIn(a.flow, a.account, user), QString());
    a.server.revokeRefreshTokens();
    // The access token still has time left, so without the forced renewal it would be handed out
    // again and the revocation would go unnoticed.
    const OAuthTokens::Access refused = tokens.accessToken(a.account, user, true);
    EXPECT_TRUE(refused.token.isEmpty());
    EXPECT_TRUE(refused.signInAgain);
    EXPECT_TRUE(refused.failure.startsWith("The sign-in for user@mail.test has expired or was revoked: sign in again"))
        << refused.failure.toStdString();
    EXPECT_FALSE(tokens.signedIn(a.account, user));
    const OAuthTokens::Access again = tokens.accessToken(a.account, user);
    EXPECT_TRUE(again.signInAgain);
    // The one refresh is the refused one, which the server counts as well; the second call was
    // answered without a request.
    EXPECT_EQ(a.refreshes(), 1);
    EXPECT_FALSE(OAuthTokens(a.keyring, a.network).signedIn(a.account, user)); // nor in the next run
}

TEST(OAuthTokens, WithoutAKeyringTheRefreshTokenLastsTheRunInMemory)
{
    Account a;
    // Unreachable before the sign-in, which must succeed even though nothing can be stored.
    a.keyring.reachable = false;
    OAuthTokens tokens(a.keyring, a.network);
    ASSERT_EQ(tokens.signIn(a.flow, a.account, user), QString());
    EXPECT_TRUE(tokens.signedIn(a.account, user));
    // The forced renewal needs the refresh token itself, so it proves that the token is held in
    // memory and not just the access token.
    EXPECT_FALSE(tokens.accessToken(a.account, user, true).token.isEmpty());
    EXPECT_TRUE(a.keyring.entries.isEmpty());
    EXPECT_FALSE(OAuthTokens(a.keyring, a.network).signedIn(a.account, user));
}
