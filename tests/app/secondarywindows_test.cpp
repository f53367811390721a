/*
 * Clicks the main window's two toolbar buttons and checks that each shows its own window without
 * hiding or blocking the main one, then closes one, minimises the other and brings both back with
 * the same buttons, the composer's text kept.
 */
#include "app/mainwindow.h"
#include "composer/messagecomposerform.h"
#include "listmanager/listmanagerform.h"
#include "tests/app/mailerrun.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(SecondaryWindows, TheMainWindowsButtonsShowThemWithoutBlocking)
{
    MailerRun run;
    run.start();
    QWidget& composer = *run.windows->composer;
    QWidget& listManager = *run.windows->listManager;
    EXPECT_FALSE(composer.isVisible());
    EXPECT_FALSE(listManager.isVisible());

    run.form().ToolbarButton9710->click(); // "List Manager"
    EXPECT_TRUE(listManager.isVisible());
    EXPECT_FALSE(composer.isVisible());
    run.form().ToolbarButton9711->click(); // "Message Composer"
    EXPECT_TRUE(composer.isVisible());
    EXPECT_TRUE(run.form().isVisible());
    // A modal window would take input away from the main window, so none may be active while both
    // others are open.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Closed, or minimised, and shown again: the same window with its text.
    run.windows->composer->editor()->setPlainText("draft");
    composer.close();
    listManager.showMinimized();
    run.form().ToolbarButton9711->click();
    run.form().ToolbarButton9710->click();
    EXPECT_TRUE(composer.isVisible());
    EXPECT_EQ(run.windows->composer->editor()->toPlainText(), "draft");
    EXPECT_FALSE(listManager.isMinimized());
    run.stop();
}

} // namespace
