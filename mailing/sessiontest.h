#pragma once

#include <QString>
#include <functional>

class TSyncSmtpCli;

// The setup window's Test: opens a session with the client's settings, ends
// it, and says in the words of a plain box whether it worked; if not, in the
// server's or the TLS layer's own words. With an OAuth 2.0 token it says
// whom the server took it for. When the server refuses the token,
// renewToken may put a fresh one into the client for one more try.
QString SessionTest(TSyncSmtpCli& client, const std::function<bool()>& renewToken = {});
