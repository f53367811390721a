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
    // The part of the manual about the window the user is in (one of the
    // program's windows, or a dialog of one); the first page for the main
    // window and any other.
    static QUrl pageAbout(const QWidget* window);
    // Where a link on the page at current leads, when that is a page of the
    // manual; nothing for a link outside it (another scheme, a host, a
    // page that is not there).
    static std::optional<QUrl> manualTarget(const QUrl& current, const QUrl& link);

    // Shows the window at page, in front and whole on a screen.
    void showPage(const QUrl& page);

private:
    void followLink(const QUrl& link);
    void pageShown();

    QTextBrowser* m_pages;
    QToolButton* m_backButton;
    QToolButton* m_forwardButton;
    QToolButton* m_contentsButton;
    QLabel* m_notFollowed; // names a link that leads out of the manual
};
