#pragma once

#include "oauth/browser.h"

// The desktop's own browser, as the desktop's settings choose it.
class DesktopBrowser : public Browser {
public:
    bool open(const QUrl& url) override;
};
