#pragma once

#include <QString>

class TSyncSmtpCli;

// The setup window's Test: opens a session with the client's settings, ends
// it, and says in the words of a plain box whether it worked; if not, in the
// server's or the TLS layer's own words.
QString SessionTest(TSyncSmtpCli& client);
