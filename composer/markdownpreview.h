#pragma once

#include "platform/widgets/offlinebrowser.h"

// The composer's preview of a Markdown message: the HTML part the message
// would get, shown by a browser that loads nothing and follows no link, so
// that what it shows is what the message holds.
class MarkdownPreview : public OfflineBrowser {
    Q_OBJECT

public:
    explicit MarkdownPreview(QWidget* parent = nullptr);

    // Shows the composer's text: its first line is the subject, the rest
    // the Markdown of the body.
    void showMessage(const QString& composerText);
};
