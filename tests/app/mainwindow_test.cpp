#include "app/controls.h"
#include "app/displayarea.h"
#include "app/formnames.h"
#include "app/mainwindow.h"
#include "app/setupwindow.h"
#include "platform/datetime.h"
#include "platform/widgets/buttons.h"
#include "tests/app/mailerrun.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Separators are shown as "-", so a comparison also fixes where the menu groups are divided.
QStringList texts(const QList<QAction*>& actions)
{
    QStringList result;
    for (const QAction* a : actions)
        result.append(a->isSeparator() ? QStringLiteral("-") : a->text());
    return result;
}

// A button's caption, another control's member name.
QStringList captions(MainWindow& window, const QToolBar* bar)
{
    QStringList result;
    for (QAction* a : bar->actions()) {
        QWidget* w = bar->widgetForAction(a);
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            result.append(b->text().isEmpty() ? b->accessibleName() : spokenCaption(b->text()));
        else if (const char* member = formMember(window, w))
            result.append(QString::fromLatin1(member));
        else
            result.append(w->objectName());
    }
    return result;
}

} // namespace

TEST(MainWindow, HasItsToolbarRowsMenuAndStartTexts)
{
    MailerRun run;
    run.start();
    MainWindow& f = run.form();
    const QList<QToolBar*> bars = f.findChildren<QToolBar*>();
    ASSERT_EQ(bars.size(), 2);
    EXPECT_EQ(captions(f, bars[0]),
              (QStringList{"SetUp", "addressFileLabel", "addressFileEdit", "Load Email List", "Save Email List",
                           "mailboxEdit", "Extract", "Remove Unsubscribed", "Remove Bounced", "statusLabel"}));
    EXPECT_EQ(captions(f, bars[1]),
              (QStringList{"List Manager", "Load Message File", "Save Message File", "Send Emails", "Abort Sending",
                           "Preview", "Send Test"}));
    EXPECT_TRUE(f.toolBarBreak(bars[1]));
    EXPECT_FALSE(formControl<QToolButton>(f, "abortButton")->isEnabled());
    EXPECT_FALSE(formControl<QToolButton>(f, "messageFileButton")->isVisible());
    EXPECT_FALSE(formControl<QWidget>(f, "hiddenPanel")->isVisible());

    EXPECT_EQ(texts(f.menuBar()->actions()), (QStringList{"&File", "&Help", "&About"}));
    EXPECT_EQ(texts(formControl<QMenu>(f, "fileMenu")->actions()),
              (QStringList{"Recent Files", "-", "&Open Message...", "&Open Email List", "-", "&Print Message", "-",
                           "IP &Check", "-", "E&xit"}));
    EXPECT_EQ(texts(formControl<QMenu>(f, "recentFilesMenu")->actions()), QStringList{"Click"});
    // One shortcut only: F1 for the manual.
    const QAction* help = formControl<QAction>(f, "helpAction");
    for (QAction* a : f.findChildren<QAction*>()) {
        const QKeySequence expected = a == help ? QKeySequence(Qt::Key_F1) : QKeySequence();
        EXPECT_EQ(a->shortcut(), expected) << a->text().toStdString();
    }

    EXPECT_EQ(formControl<QLabel>(f, "statusLabel")->text(), "Ready");
    EXPECT_EQ(formControl<QLabel>(f, "dateLabel")->text(), " " + datetime::shortDate(QDate::currentDate()));
    EXPECT_EQ(formControl<QLineEdit>(f, "mailboxEdit")->toolTip().left(30), "Enter the full path for the MB");
    EXPECT_EQ(formControl<DisplayArea>(f, "displayArea")->lines(), QStringList{}); // the first show cleared it
}

TEST(MainWindow, EveryControlHasAnAccessibleNameAndPictureButtonsATip)
{
    MailerRun run;
    run.start();
    // The casts give both windows the same pointer type, without which the braced list could not
    // be deduced.
    for (const QWidget* top : {static_cast<QWidget*>(&run.form()), static_cast<QWidget*>(run.windows->setup.get())}) {
        EXPECT_EQ(testsupport::controlsWithoutAccessibleName(*top), QStringList{});
        for (const QToolButton* b : top->findChildren<QToolButton*>()) {
            // Names starting with "qt_" belong to buttons Qt creates itself, such as a toolbar's
            // extension button. Buttons with a text are left out because the text already says
            // what they do.
            if (b->text().isEmpty() && !b->objectName().startsWith("qt_")) {
                EXPECT_EQ(b->toolTip(), b->accessibleName()) << b->objectName().toStdString();
            }
        }
    }
}

TEST(MainWindow, TheFromAndSignOnEditsSayWhatTheyAre)
{
    MailerRun run;
    run.start();
    MainWindow& f = run.form();
    const struct {
        QLineEdit* edit;
        QString accessibleName, placeholder, tip;
    } cases[] = {
        {formControl<QLineEdit>(f, "fromEdit"), "Your From Email Address", "Your From Email Address",
         "Your From Email Address"},
        // What the field is: a domain name for the greeting, empty allowed.
        {formControl<QLineEdit>(f, "signOnEdit"), "Your Sign On Name", "A domain name, or empty",
         "Your Sign On Name: the domain name this computer gives the mail server when it greets it. "
         "Left empty, or when it is not a domain name, the computer's own name is given."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.accessibleName.toStdString());
        EXPECT_EQ(c.edit->accessibleName(), c.accessibleName);
        EXPECT_EQ(c.edit->placeholderText(), c.placeholder);
        EXPECT_EQ(c.edit->toolTip(), c.tip);
    }
}

TEST(MainWindow, DraggingTheSplitterSetsTheDisplayHeight)
{
    MailerRun run;
    run.start();
    MainWindow& f = run.form();
    const auto send = [&](QEvent::Type type, QPoint inForm, Qt::MouseButtons buttons) {
        const QPoint global = f.mapToGlobal(inForm);
        QMouseEvent e(type, formControl<SplitterBar>(f, "splitter")->mapFromGlobal(global), global, Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(formControl<SplitterBar>(f, "splitter"), &e);
        QApplication::processEvents();
    };
    const int clientTop = f.menuBar()->height();
    const QPoint onBar = formControl<SplitterBar>(f, "splitter")->mapTo(&f, QPoint(10, 4));
    send(QEvent::MouseMove, onBar + QPoint(0, 80), Qt::NoButton); // no drag without the button
    EXPECT_EQ(formControl<DisplayArea>(f, "displayArea")->height(), 44);

    send(QEvent::MouseButtonPress, onBar, Qt::LeftButton);
    for (int y : {onBar.y() + 60, onBar.y() + 100, onBar.y() + 30}) {
        send(QEvent::MouseMove, QPoint(onBar.x(), y), Qt::LeftButton);
        EXPECT_EQ(formControl<DisplayArea>(f, "displayArea")->height(), y - clientTop - 35);
    }
    send(QEvent::MouseButtonRelease, QPoint(onBar.x(), onBar.y() + 30), Qt::NoButton);
    // Dragged far down, the body memo keeps its minimum.
    send(QEvent::MouseButtonPress, onBar, Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(onBar.x(), 5000), Qt::LeftButton);
    EXPECT_GE(formControl<QPlainTextEdit>(f, "messageBody")->height(),
              formControl<QPlainTextEdit>(f, "messageBody")->minimumHeight());
    EXPECT_LE(f.geometry().height(), 406);
}

TEST(SetupWindow, ShowsFromTheMainWindowAndKeepsWhatWasTypedWhicheverButtonClosesIt)
{
    MailerRun run;
    run.create();
    SetupWindow& setup = *run.windows->setup;
    EXPECT_EQ(formControl<QLineEdit>(setup, "hostEdit")->text(), kPlaceholderHost);
    EXPECT_EQ(setup.windowTitle(), "Setup");
    run.start();
    EXPECT_FALSE(setup.isVisible());
    formControl<QToolButton>(run.form(), "setupButton")->click();
    EXPECT_TRUE(setup.isVisible());
    formControl<QLineEdit>(setup, "hostEdit")->setText("typed.test.invalid");
    formControl<QToolButton>(setup, "cancelButton")->click(); // Cancel
    EXPECT_FALSE(setup.isVisible());
    formControl<QToolButton>(run.form(), "setupButton")->click();
    formControl<QLineEdit>(setup, "portEdit")->setText("25");
    formControl<QToolButton>(setup, "saveButton")->click(); // Save
    EXPECT_FALSE(setup.isVisible());
    run.stop();
    const QByteArray ini = run.dir.read("skyvane-mailer.ini");
    EXPECT_TRUE(ini.contains("\r\nMailServer=typed.test.invalid\r\nSmtpPort=25\r\n"));
}
