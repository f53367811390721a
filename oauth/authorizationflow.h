#pragma once

#include "oauth/oauthprovider.h"
#include "oauth/tokenendpoint.h"

class Browser;
class QNetworkAccessManager;

// The authorization code grant for a native program (RFC 6749 4.1, RFC
// 8252): the provider's page in the system browser, the answer on a
// loopback port, the code exchanged for tokens with its PKCE verifier (RFC
// 7636, S256). The answer counts only with the state this sign-in sent;
// its code is used once. Each step waits in the event loop, the answer at
// most answerTimeoutMs.
//
// The flow is written on Qt Network (QTcpServer, QNetworkAccessManager)
// rather than on Qt's network authorization module: Qt 6.4's has no PKCE,
// and the rules that matter here (one answer, then nothing listens; a time
// limit; the Host checked; https for the endpoints) would have to be built
// around it all the same, with one more package to install.
class AuthorizationFlow {
public:
    AuthorizationFlow(Browser& browser, QNetworkAccessManager& network);

    int answerTimeoutMs = 5 * 60 * 1000;
    int tokenTimeoutMs = 30000;

    // loginHint, when not empty, proposes the account to sign in with.
    TokenResponse signIn(const OAuthAccount& account, const QString& loginHint = {});

private:
    Browser& m_browser;
    QNetworkAccessManager& m_network;
};
