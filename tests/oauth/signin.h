#pragma once

#include "oauth/authorizationflow.h"
#include "tests/support/oauthtestserver.h"
#include "tests/support/testsupport.h"

#include <QNetworkAccessManager>

// A sign-in through the stand-in browser against the tests' authorization
// server, with short time limits.
struct SignIn {
    testsupport::TempFolder dir;
    testsupport::OAuthTestServer server{dir.path(QStringLiteral("tokens"))};
    testsupport::FollowingBrowser browser;
    QNetworkAccessManager network;
    AuthorizationFlow flow{browser, network};
    OAuthAccount account = server.account();

    SignIn()
    {
        flow.answerTimeoutMs = 2000;
        flow.tokenTimeoutMs = 2000;
    }
    qsizetype refreshes() const { return server.grants().count(QStringLiteral("refresh_token")); }
};
