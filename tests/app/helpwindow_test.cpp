// The manual in its help window: opened by F1 from the main window at its
// first page, links followed between its pages and never out of them, and
// every link of every page leading to a page and a place that exist.
#include "app/formnames.h"
#include "app/helpwindow.h"
#include "app/mainwindow.h"
#include "app/setupwindow.h"
#include "composer/composerwindow.h"
#include "composer/replacedialog.h"
#include "listmanager/listmanagerwindow.h"
#include "tests/app/mailerrun.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <gtest/gtest.h>

namespace {

// position counts from the start of the whole document, so a Link can be used only while a page
// with the same content is loaded.
struct Link {
    QString href;
    int position; // of its text in the page
};

// Walks the page fragment by fragment and takes each run of equal targets as one link. Qt starts a
// new fragment wherever the character format changes, so a link with one bold word arrives in
// pieces. Comparing with the last href joins these, and also joins two neighbouring links to the
// same target.
QList<Link> linksOf(const QTextDocument& page)
{
    QList<Link> links;
    for (QTextBlock block = page.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QString href = fragment.charFormat().anchorHref();
            if (!href.isEmpty() && (links.isEmpty() || links.last().href != href))
                links.append({href, fragment.position()});
        }
    return links;
}

// Returns null after a recorded failure, because a fatal assertion cannot be used in a function
// that returns a value. Callers that go on to use the browser check the pointer themselves.
QTextBrowser* pagesOf(HelpWindow& help)
{
    auto* pages = help.findChild<QTextBrowser*>();
    EXPECT_NE(pages, nullptr);
    return pages;
}

// The help window that F1 in window (shown, made active) opened in the
// main window of run.
HelpWindow* pressF1(MailerRun& run, QWidget& window)
{
    // Qt delivers shortcuts only in the active window, so the key must wait until activation has
    // really happened.
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_F1);
    // The search starts at the main window whichever window got the key, so the help window must
    // be a child of the main window. The result is null if no help window was made.
    return run.form().findChild<HelpWindow*>();
}

// A click on the link's text, where the browser shows it.
void clickLink(QTextBrowser& pages, const Link& link)
{
    QTextCursor at(pages.document());
    // One past the start is between the link's first and second characters. At the start itself
    // the point would lie on the edge shared with the text before it.
    at.setPosition(link.position + 1);
    pages.setTextCursor(at);
    // Scrolling has to come before cursorRect(), which answers in viewport coordinates and would
    // otherwise give a point outside the visible part.
    pages.ensureCursorVisible();
    const QPoint point = pages.cursorRect(at).center();
    // A scroll area takes its mouse events through its viewport, so the click goes there and not
    // to the browser widget.
    QTest::mouseClick(pages.viewport(), Qt::LeftButton, {}, point);
}

} // namespace

TEST(HelpWindow, F1OpensTheManualAtItsFirstPageAndALinkLeadsToAnotherPage)
{
    MailerRun run;
    run.start();
    HelpWindow* help = pressF1(run, run.form());
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    QTextBrowser* pages = pagesOf(*help);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->source(), HelpWindow::contentsPage());
    EXPECT_EQ(help->windowTitle(), "Skyvane Mailer manual - SkyvaneMailer");
    // The link is found by its place on the screen, so the window must be laid out and shown
    // before the first click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(help));

    const QList<Link> links = linksOf(*pages->document());
    const auto toWindows = std::find_if(links.begin(), links.end(),
                                        [](const Link& l) { return l.href == "windows.html#setup"; });
    ASSERT_NE(toWindows, links.end());
    clickLink(*pages, *toWindows);
    EXPECT_EQ(pages->source(), QUrl("qrc:/manual/windows.html#setup"));
    EXPECT_EQ(help->windowTitle(), "The windows - SkyvaneMailer");
    // The page is scrolled to the setup window's part.
    EXPECT_GT(pages->verticalScrollBar()->value(), 0);

    // Back to the first page, and F1 again brings the same window there.
    auto* back = help->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(back, nullptr);
    // The search gives the first button among the direct children, whichever that is; its caption
    // proves that it is the right one.
    EXPECT_EQ(back->text(), "Back");
    back->click();
    EXPECT_EQ(pages->source(), HelpWindow::contentsPage());
    // The stored position fits again because Back has reloaded the page it was taken from. The
    // click leaves that page, so the F1 that follows has something to change.
    clickLink(*pages, *toWindows);
    // The same pointer means that the open window was used again and no second one was made.
    EXPECT_EQ(pressF1(run, run.form()), help);
    EXPECT_EQ(pages->source(), HelpWindow::contentsPage());
}

TEST(HelpWindow, F1InAnotherWindowOpensThePartAboutThatWindow)
{
    MailerRun run;
    run.start();
    HelpWindow* help = pressF1(run, *run.windows->setup);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(pagesOf(*help)->source(), QUrl("qrc:/manual/windows.html#setup"));

    ComposerWindow& composer = *run.windows->composer;
    // The remaining windows are asked of pageAbout() directly, without a key press. A dialog gets
    // the part of the window it belongs to; the help window itself and a null widget get the first
    // page.
    const struct {
        const char* window;
        QWidget* widget;
        const char* page;
    } cases[] = {
        {"main", &run.form(), "qrc:/manual/index.html"},
        {"setup", run.windows->setup.get(), "qrc:/manual/windows.html#setup"},
        {"list manager", run.windows->listManager.get(), "qrc:/manual/windows.html#list-manager"},
        {"composer", &composer, "qrc:/manual/windows.html#composer"},
        {"its replace dialog", composer.replaceDialog(), "qrc:/manual/windows.html#composer"},
        {"help", help, "qrc:/manual/index.html"},
        {"none", nullptr, "qrc:/manual/index.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        EXPECT_EQ(HelpWindow::pageAbout(c.widget), QUrl(c.page));
    }
}

TEST(HelpWindow, TheHelpCommandOpensItWithinTheScreenAndEveryControlHasAnAccessibleName)
{
    MailerRun run;
    run.start();
    formControl<QAction>(run.form(), "helpAction")->trigger();
    auto* help = run.form().findChild<HelpWindow*>();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    // No box: the manual is the window.
    EXPECT_EQ(run.prompts.allTexts(), QStringList{});

    EXPECT_FALSE(help->accessibleName().isEmpty());
    QStringList names;
    // Only direct children are asked, which keeps out the browser's inner widgets such as its
    // viewport and scroll bars.
    for (QWidget* control : help->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
        names.append(control->accessibleName());
    }
    // The names come in child order, so adding a control to the window or creating the controls in
    // another order changes this list.
    EXPECT_EQ(names, (QStringList{"Back", "Forward", "Contents", "Link not followed", "Manual page"}));

    // The page scrolls: the window opens within the screen and can shrink
    // to half of the smallest one.
    const QRect screen = help->screen()->availableGeometry();
    EXPECT_LE(help->frameGeometry().width(), screen.width());
    EXPECT_LE(help->frameGeometry().height(), screen.height());
    // The smallest screen is taken as 1280 by 720, so the limits are 640 and 360.
    EXPECT_LE(help->minimumSizeHint().width(), 1280 / 2);
    EXPECT_LE(help->minimumSizeHint().height(), 720 / 2);
}

TEST(HelpWindow, ALinkOutOfTheManualIsNotFollowed)
{
    HelpWindow help;
    help.show();
    QTextBrowser* pages = pagesOf(help);
    ASSERT_NE(pages, nullptr);
    // Replaces the manual page by one whose only link points outside. Its text starts at position
    // 0, so the click lands between the "o" and the "u".
    pages->setHtml(QStringLiteral("<p><a href=\"https://example.com/\">out</a></p>"));
    const QList<Link> links = linksOf(*pages->document());
    ASSERT_EQ(links.size(), 1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
    clickLink(*pages, links[0]);
    // Unchanged text shows that the browser did not try to load the address, which would have
    // replaced the page.
    EXPECT_EQ(pages->toPlainText(), "out");
    auto* note = help.findChild<QLabel*>();
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), "Not opened: https://example.com/ is outside the manual.");
}

TEST(HelpWindow, ManualTargetTakesOnlyPagesOfTheManual)
{
    const QUrl index = HelpWindow::contentsPage();
    // Relative links are resolved against the first page, so "#contents" becomes a place in
    // index.html. "missing.html" lands in the manual's folder but names no page, "../manual.qrc"
    // climbs out of the folder, and the last case has a valid path but also a host.
    const struct {
        const char* link;
        const char* target; // "" for none
    } cases[] = {
        {"windows.html", "qrc:/manual/windows.html"},
        {"windows.html#setup", "qrc:/manual/windows.html#setup"},
        {"#contents", "qrc:/manual/index.html#contents"},
        {"qrc:/manual/files.html", "qrc:/manual/files.html"},
        {"missing.html", ""},
        {"../manual.qrc", ""},
        {"https://example.com/windows.html", ""},
        {"mailto:someone@example.com", ""},
        {"file:///etc/passwd", ""},
        {"qrc://host/manual/index.html", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const std::optional<QUrl> target = HelpWindow::manualTarget(index, QUrl(QString::fromUtf8(c.link)));
        if (*c.target) {
            // An optional without a value is unequal to any URL, so a refused link fails here
            // without being dereferenced.
            EXPECT_EQ(target, QUrl(QString::fromUtf8(c.target)));
        } else {
            // The message is built only when the expectation fails, which is just when target
            // holds a value.
            EXPECT_FALSE(target.has_value()) << target->toString().toStdString();
        }
    }
}

TEST(HelpWindow, EveryLinkOfEveryPageLeadsToAPageAndAPlaceOfTheManual)
{
    // QDir knows the resource folder as ":/manual", while the URLs below name the same folder as
    // "qrc:/manual/".
    const QStringList files = QDir(QStringLiteral(":/manual")).entryList({QStringLiteral("*.html")});
    // Without a lower bound an empty folder would pass, since the loops below would have nothing
    // to check.
    ASSERT_GE(files.size(), 7);
    QStringList reached;
    for (const QString& file : files) {
        const QUrl page(QStringLiteral("qrc:/manual/") + file);
        QTextBrowser browser;
        browser.setSource(page);
        // A page that fails to load leaves an empty document, so a title shows that there is
        // something to search.
        ASSERT_FALSE(browser.documentTitle().isEmpty()) << file.toStdString();
        for (const Link& link : linksOf(*browser.document())) {
            SCOPED_TRACE(file.toStdString() + ": " + link.href.toStdString());
            // Resolved against the page that holds the link, not the first page, so a bare
            // "#place" stays within its own page.
            const std::optional<QUrl> target = HelpWindow::manualTarget(page, QUrl(link.href));
            ASSERT_TRUE(target.has_value());
            // fileName() leaves the fragment out: "windows.html#setup" is kept as "windows.html"
            // and can be compared with the folder's entries.
            reached.append(target->fileName());
            if (!target->hasFragment())
                continue;
            // The target is loaded in a second browser because the outer loop is still going
            // through the first one's page. The anchor is searched for by hand, as the browser
            // reports no error for a missing one.
            QTextBrowser there;
            there.setSource(target->adjusted(QUrl::RemoveFragment));
            bool found = false;
            for (QTextBlock block = there.document()->begin(); block.isValid() && !found; block = block.next())
                for (auto it = block.begin(); !it.atEnd() && !found; ++it)
                    found = it.fragment().charFormat().anchorNames().contains(target->fragment());
            EXPECT_TRUE(found) << "no place " << target->fragment().toStdString();
        }
    }
    // Every page is reached from another.
    for (const QString& file : files) {
        // The first page is exempt, being the one that the window opens by itself.
        if (file != QLatin1String("index.html")) {
            EXPECT_TRUE(reached.contains(file)) << file.toStdString();
        }
    }
}

TEST(HelpWindow, TheFirstPageSummarisesTheProgramAsItIs)
{
    QTextBrowser browser;
    browser.setSource(HelpWindow::contentsPage());
    // simplified() turns line breaks and runs of blanks into single blanks, so the phrases match
    // however the page is wrapped.
    const QString text = browser.toPlainText().simplified();
    for (const char* kept : {"Help For Skyvane Mailer",
                             "This is a fast basic bulk Emailer that can load and e-mail flat file e-mail lists "
                             "that hand hold 1000s of addreses.",
                             "(flat text file lists are e-mail addresses, ONE on each line.)",
                             "NOTE: You must enter your name before sending e-mails or the mail server you are "
                             "using might reject your mail.",
                             "Thanks for using Skyvane Mailer. Send us an e-mail"})
        EXPECT_TRUE(text.contains(QLatin1String(kept))) << kept;
    // Addresses are added in the List Manager, and the extractor reads MBX
    // mailboxes, whatever program wrote them.
    EXPECT_TRUE(text.contains("You can add more e-mails by clicking the List Manager button."));
    EXPECT_FALSE(text.contains("add more e-mails by clicking the Composer"));
    EXPECT_FALSE(text.contains("MS Internet Mail"));
}
