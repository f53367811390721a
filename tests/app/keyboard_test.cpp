// The windows with the keyboard alone: Tab leaves the message area, every
// field has a visible label and a letter that reaches it, no two controls
// of a window share a letter, and SetUp's Tab order reads as its layout.
#include "app/controls.h"
#include "app/formnames.h"
#include "app/mainwindow.h"
#include "app/setupwindow.h"
#include "tests/app/mailerrun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The letter an "&" marks in a caption, upper case; none for "&&" alone.
QChar mnemonic(const QString& caption)
{
    // Stopping one short of the end keeps caption[i + 1] in range; a lone "&" at the very end
    // marks nothing.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] != QLatin1Char('&'))
            return caption[i + 1].toUpper();
        // Steps over the second half of a literal "&&", which would otherwise be read as a mark.
        // "A && &B" therefore gives B, not a blank.
        ++i;
    }
    // A null QChar, which callers test with isNull().
    return {};
}

// Every letter the window's visible controls answer to, with who has it.
QMultiHash<QChar, QString> mnemonics(QWidget& window)
{
    // A multi hash keeps every holder of a letter, where a plain hash would overwrite the first
    // and hide the clash.
    QMultiHash<QChar, QString> letters;
    for (const QAbstractButton* b : window.findChildren<QAbstractButton*>())
        if (b->isVisibleTo(&window) && !mnemonic(b->text()).isNull())
            letters.insert(mnemonic(b->text()), b->objectName());
    // A label's letter works only through its buddy, so labels without one are left out.
    for (const QLabel* l : window.findChildren<QLabel*>())
        if (l->isVisibleTo(&window) && l->buddy() && !mnemonic(l->text()).isNull())
            letters.insert(mnemonic(l->text()), l->objectName());
    // Only a main window has a menu bar to ask, and just the titles on the bar count, not the
    // entries inside the menus.
    if (auto* main = qobject_cast<QMainWindow*>(&window))
        for (const QAction* a : main->menuBar()->actions())
            if (!mnemonic(a->text()).isNull())
                letters.insert(mnemonic(a->text()), a->text());
    return letters;
}

// Letters are compared in upper case, so "&s" and "&S" clash. A caption without a letter is not
// noticed here; the tests look for those separately.
void expectNoLetterTwice(QWidget& window)
{
    const QMultiHash<QChar, QString> letters = mnemonics(window);
    for (const QChar letter : letters.uniqueKeys())
        EXPECT_EQ(letters.count(letter), 1)
            << QString(letter).toStdString() << ": " << letters.values(letter).join(' ').toStdString();
}

// Keyboard focus and Alt letters work only in an active window. A failed wait is recorded but ends
// just this helper, not the test that called it.
void show(QWidget& window)
{
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
}

} // namespace

TEST(Keyboard, TabAndShiftTabLeaveTheMessageAreaAndCtrlTabTypesATab)
{
    MailerRun run;
    run.start();
    MainWindow& f = run.form();
    show(f);
    auto* body = formControl<QPlainTextEdit>(f, "messageBody");
    body->setPlainText("Body");
    for (const auto key : {Qt::NoModifier, Qt::ShiftModifier}) {
        SCOPED_TRACE(key == Qt::NoModifier ? "Tab" : "Shift+Tab");
        body->setFocus();
        ASSERT_TRUE(body->hasFocus());
        // Shift+Tab is sent as Tab with the Shift modifier, which Qt treats as a step backwards.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, key);
        EXPECT_FALSE(body->hasFocus());
        EXPECT_EQ(body->toPlainText(), "Body");
    }
    body->setFocus();
    QTextCursor cursor = body->textCursor();
    // Position 2 is between "Bo" and "dy", so the result shows that the tab went in at the cursor
    // and replaced nothing.
    cursor.setPosition(2);
    body->setTextCursor(cursor);
    QTest::keyClick(body, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_TRUE(body->hasFocus());
    EXPECT_EQ(body->toPlainText(), "Bo\tdy");
}

TEST(Keyboard, EveryFieldOfTheMainWindowHasAVisibleLabelWhoseLetterReachesIt)
{
    MailerRun run;
    run.start();
    MainWindow& f = run.form();
    show(f);
    const struct {
        const char* label;
        const char* field;
        const char* text;
    } fields[] = {
        {"addressFileLabel", "addressFileEdit", "List"},
        {"messageFileLabel", "messageFileEdit", "Message file"},
        {"fromLabel", "fromEdit", "From"},
        {"signOnLabel", "signOnEdit", "Sign on"},
        {"subjectLabel", "subjectEdit", "Subject"},
    };
    for (const auto& c : fields) {
        SCOPED_TRACE(c.label);
        auto* label = formControl<QLabel>(f, c.label);
        auto* field = formControl<QLineEdit>(f, c.field);
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->buddy(), field);
        EXPECT_EQ(label->accessibleName(), c.text);
        // Before its field, on its row.
        const QPoint labelAt = label->mapTo(&f, QPoint(0, label->height() / 2));
        const QRect fieldAt(field->mapTo(&f, QPoint(0, 0)), field->size());
        EXPECT_LT(labelAt.x(), fieldAt.left());
        // The label's middle must lie between the field's top and bottom, which allows the two to
        // differ in height.
        EXPECT_TRUE(labelAt.y() >= fieldAt.top() && labelAt.y() <= fieldAt.bottom());
        // Focus returns to the message area before each letter, so a field that already had it
        // cannot pass by accident.
        formControl<QPlainTextEdit>(f, "messageBody")->setFocus();
        // The key goes to the window, not to the label or the field, so the focus can move only
        // through the shortcut.
        QTest::keyClick(&f, mnemonic(label->text()).toLatin1(), Qt::AltModifier);
        EXPECT_TRUE(field->hasFocus());
    }
    expectNoLetterTwice(f);
    // These buttons must have some letter; whether it clashes with another was settled by the
    // check above.
    for (const char* name : {"setupButton", "extractButton", "listManagerButton", "loadMessageButton",
                             "saveMessageButton", "sendButton", "composerButton"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(mnemonic(formControl<QAbstractButton>(f, name)->text()).isNull());
    }
}

TEST(Keyboard, SetUpsLettersAreEachOnceAndTabWalksItTopToBottom)
{
    MailerRun run;
    run.start();
    SetupWindow& setup = *run.form().setup();
    setup.showSetup();
    show(setup);
    expectNoLetterTwice(setup);
    for (const QLabel* l : setup.findChildren<QLabel*>())
        if (l->buddy()) {
            SCOPED_TRACE(l->objectName().toStdString());
            EXPECT_FALSE(mnemonic(l->text()).isNull());
        }

    const QStringList expected = {"hostEdit",           "portEdit",      "securityCombo",       "userEdit",
                                  "passwordEdit",       "testButton",    "authenticationCombo", "listUnsubscribeBox",
                                  "unsubscribeUrlEdit", "perMinuteSpin", "perDaySpin",          "retriesSpin",
                                  "saveButton",         "cancelButton"};
    formControl<QLineEdit>(setup, "hostEdit")->setFocus();
    QStringList walked;
    // Fourteen controls and one step more, to see Tab come back to the first.
    for (int i = 0; i < expected.size() + 1; ++i) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // A spin box's focus is on its edit.
        const char* member = formMember(setup, focus);
        if (!member)
            member = formMember(setup, focus->parentWidget());
        // A widget that is no member of the form is listed by its object name, so a stray Tab stop
        // shows up in the comparison.
        walked.append(member ? QString::fromLatin1(member) : focus->objectName());
        // The key goes to whatever has the focus now. Tab passes over disabled and hidden
        // controls, so all the expected ones must be enabled at this point.
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    // Round to the start.
    EXPECT_EQ(walked, expected + QStringList{"hostEdit"});
}

TEST(Keyboard, APathTooLongForItsEditShowsItsStartAndFileNameAndIsWholeInTheTooltip)
{
    MailerRun run;
    run.start();
    MainWindow& f = run.form();
    show(f);
    auto* edit = formControl<DoubleClickEdit>(f, "addressFileEdit");
    const QString path = "/home/someone/Documents/mailing lists/customers of the year/spring-offer.ema";
    edit->setText(path);
    // The path is shortened only while the edit lacks the focus, so the focus has to be elsewhere
    // before shownText() is read.
    formControl<QPlainTextEdit>(f, "messageBody")->setFocus();
    const QString shown = edit->shownText();
    EXPECT_NE(shown, path);
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("/")) << shown.toStdString();
    // What follows the ellipsis must be the untouched end of the path; the + 1 steps over the
    // ellipsis itself.
    EXPECT_TRUE(path.endsWith(shown.mid(shown.indexOf(QChar(0x2026)) + 1))) << shown.toStdString();
    EXPECT_EQ(edit->toolTip(), path);
    // Shortening changes the display alone. Code that reads text() still gets the whole path.
    EXPECT_EQ(edit->text(), path);
    edit->setFocus();
    EXPECT_EQ(edit->shownText(), path); // being edited, it is whole
    // A path that fits is shown as it is, and the tooltip follows the new text.
    edit->setText("/l.ema");
    formControl<QPlainTextEdit>(f, "messageBody")->setFocus();
    EXPECT_EQ(edit->shownText(), "/l.ema");
    EXPECT_EQ(edit->toolTip(), "/l.ema");
}
