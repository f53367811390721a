#pragma once

#include <QTextBrowser>

// A text browser for a message's HTML: it shows what the document holds
// and fetches nothing, neither from the network nor from disk (a message's
// images and style sheets would tell its sender it was read, or show local
// files), and follows no link.
class OfflineBrowser : public QTextBrowser {
    Q_OBJECT

public:
    explicit OfflineBrowser(QWidget* parent = nullptr);

    // Nothing is loaded: every resource is missing.
    QVariant loadResource(int type, const QUrl& name) override;
};
