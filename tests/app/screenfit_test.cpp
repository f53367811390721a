// Every window on a small screen at a large scale: run by ctest on the
// offscreen platform with a screen of SKYVANE_TEST_SCREEN ("1366x768")
// pixels at QT_SCALE_FACTOR, each window and box must be whole on it, with
// the buttons that close it.
#include "app/formnames.h"
#include "app/helpwindow.h"
#include "app/mailerwindows.h"
#include "app/mainwindow.h"
#include "app/setupwindow.h"
#include "composer/composerwindow.h"
#include "listmanager/listmanagerwindow.h"
#include "platform/widgets/qtprompts.h"
#include "tests/app/mailerrun.h"
#include "tests/support/modalanswer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>
#include <cmath>
#include <gtest/gtest.h>

namespace {

QRect available()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

std::string bounds(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

void expectWholeOnScreen(const QWidget& window)
{
    EXPECT_TRUE(available().contains(window.frameGeometry()))
        << window.objectName().toStdString() << " at " << bounds(window.frameGeometry()) << " on "
        << bounds(available());
}

void expectInView(const QWidget& control)
{
    const QRect global(control.mapToGlobal(QPoint(0, 0)), control.size());
    EXPECT_TRUE(control.isVisible()) << control.objectName().toStdString();
    EXPECT_TRUE(available().contains(global)) << control.objectName().toStdString() << " at " << bounds(global);
    EXPECT_TRUE(control.window()->geometry().contains(global)) << control.objectName().toStdString();
}

} // namespace

// The screen is the one the test was started for.
TEST(ScreenFit, TheScreenIsTheSmallOneAtItsScale)
{
    const QStringList size = qEnvironmentVariable("SKYVANE_TEST_SCREEN").split('x');
    ASSERT_EQ(size.size(), 2);
    const double scale = qEnvironmentVariable("QT_SCALE_FACTOR", "1").toDouble();
    const QSize logical = QGuiApplication::primaryScreen()->geometry().size();
    EXPECT_NEAR(logical.width(), size[0].toInt() / scale, 1.0);
    EXPECT_NEAR(logical.height(), size[1].toInt() / scale, 1.0);
}

TEST(ScreenFit, EveryWindowIsWholeOnTheScreenWithItsButtons)
{
    MailerRun run;
    run.start();
    MainWindow& main = run.form();
    expectWholeOnScreen(main);
    expectInView(*formControl<QToolButton>(main, "sendButton"));

    SetupWindow& setup = *main.setup();
    setup.showSetup();
    expectWholeOnScreen(setup);
    expectInView(*formControl<QToolButton>(setup, "saveButton"));
    expectInView(*formControl<QToolButton>(setup, "cancelButton"));

    formControl<QToolButton>(main, "listManagerButton")->click();
    expectWholeOnScreen(*run.windows->listManager);
    formControl<QToolButton>(main, "composerButton")->click();
    expectWholeOnScreen(*run.windows->composer);
    // Help: the manual scrolls its page, its buttons stay in view.
    formControl<QAction>(main, "helpAction")->trigger();
    HelpWindow* help = main.findChild<HelpWindow*>();
    ASSERT_NE(help, nullptr);
    expectWholeOnScreen(*help);
    for (QAbstractButton* b : help->findChildren<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly))
        expectInView(*b);

    // Saved on a larger screen.
    run.stop();
    run.dir.write("skyvane-mailer.ini", "[Window]\r\nLeft=1700\r\nTop=1000\r\nWidth=1200\r\nHeight=900\r\n");
    run.start();
    expectWholeOnScreen(run.form());
}

// A long box scrolls its text; its button stays on the screen.
TEST(ScreenFit, ALongBoxIsWholeOnTheScreenWithItsButtons)
{
    const testsupport::ModalAnswer<QDialog> answer([](QDialog& box) {
        expectWholeOnScreen(box);
        QAbstractButton* ok = nullptr;
        for (QAbstractButton* b : box.findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text().contains("OK"))
                ok = b;
        ASSERT_NE(ok, nullptr);
        expectInView(*ok);
        ok->click();
    });
    QtPrompts real;
    real.message(QStringList(120, QStringLiteral("A line of a long report")).join('\n'));
    EXPECT_TRUE(answer.seen());
}
