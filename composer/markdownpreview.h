#pragma once

#include <QTextBrowser>

// The composer's preview of a Markdown message: the HTML part the message
// would get, shown by a text browser that loads nothing (no image, style
// sheet or page from anywhere, and links are not followed), so that what it
// shows is what the message holds.
class MarkdownPreview : public QTextBrowser {
    Q_OBJECT

public:
    explicit MarkdownPreview(QWidget* parent = nullptr);

    // Shows the composer's text: its first line is the subject, the rest
    // the Markdown of the body.
    void showMessage(const QString& composerText);

    // Nothing is loaded: every resource is missing.
    QVariant loadResource(int type, const QUrl& name) override;
};
