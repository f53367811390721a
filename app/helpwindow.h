#pragma once

#include <QUrl>
#include <QWidget>
#include <optional>

class QTextBrowser;
class QToolButton;
class QLabel;

// The manual: the HTML pages compiled into the program (docs/manual), in a
// browser window of its own. It follows the links between those pages and
// nothing else, so it works the same in a build, a test and an installed
// copy, and never reaches the network.
class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // The manual's first page: the contents and the summary of the program.
    static QUrl contentsPage();
    // Where a link on the page at current leads, when that is a page of the
    // manual; nothing for a link outside it (another scheme, a host, a
    // page that is not there).
    static std::optional<QUrl> manualTarget(const QUrl& current, const QUrl& link);

    // Shows the window at the first page, in front.
    void showContents();

private:
    void followLink(const QUrl& link);
    void pageShown();

    QTextBrowser* m_pages;
    QToolButton* m_backButton;
    QToolButton* m_forwardButton;
    QToolButton* m_contentsButton;
    QLabel* m_notFollowed; // names a link that leads out of the manual
};
