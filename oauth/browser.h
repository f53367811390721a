#pragma once

class QUrl;

// Opens a page in the user's own browser, where the provider signs the user
// in (RFC 8252 asks for the system browser, never a browser inside the
// program). The window's is the desktop's; a test brings a stand-in.
class Browser {
public:
    virtual ~Browser() = default;
    // False when no browser could be started.
    virtual bool open(const QUrl& url) = 0;
};
