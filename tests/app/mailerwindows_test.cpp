/*
 * Checks how the program's windows work together: the main window's buttons show the composer and
 * the list manager without blocking, and a list passes between the list manager and the main
 * window as a file. Each test starts its own MailerRun, presses the real buttons and reads the
 * result from the windows or from the files in the run's folder.
 */
#include "app/controls.h"
#include "app/formnames.h"
#include "app/mainwindow.h"
#include "composer/composerwindow.h"
#include "listmanager/listmanagerwindow.h"
#include "tests/app/mailerrun.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(MailerWindows, TheMainWindowsButtonsShowThemWithoutBlocking)
{
    MailerRun run;
    run.start();
    QWidget& composer = *run.windows->composer;
    QWidget& listManager = *run.windows->listManager;
    EXPECT_FALSE(composer.isVisible());
    EXPECT_FALSE(listManager.isVisible());

    formControl<QToolButton>(run.form(), "listManagerButton")->click(); // "List Manager"
    EXPECT_TRUE(listManager.isVisible());
    EXPECT_FALSE(composer.isVisible());
    formControl<QToolButton>(run.form(), "composerButton")->click(); // "Message Composer"
    EXPECT_TRUE(composer.isVisible());
    EXPECT_TRUE(run.form().isVisible());
    // An active modal widget here would mean that one of the windows blocks the others.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // Closed, or minimised, and shown again: the same window with its text.
    run.windows->composer->editor()->setPlainText("draft");
    // One window is closed and the other minimised, so that the two buttons cover both ways back.
    composer.close();
    listManager.showMinimized();
    formControl<QToolButton>(run.form(), "composerButton")->click();
    formControl<QToolButton>(run.form(), "listManagerButton")->click();
    EXPECT_TRUE(composer.isVisible());
    EXPECT_EQ(run.windows->composer->editor()->toPlainText(), "draft");
    EXPECT_FALSE(listManager.isMinimized());
    run.stop();
}

// The list manager and the main window meet only through address files.
TEST(MailerWindows, AListSavedByTheListManagerLoadsUnchangedInTheMainWindow)
{
    MailerRun run;
    run.start();
    ListManagerWindow& listManager = *run.windows->listManager;
    const auto click = [&](const char* button) { formControl<QToolButton>(listManager, button)->click(); };
    // Every kind of line end, a blank line, blanks kept, Latin-1 letters.
    run.prompts.files << run.dir.write("in.ema", "b@x.org\r\n\r\n c@x.org \rA\xe9@x.org\nd@x.org")
                      << run.dir.path("edited.ema");
    // The two queued names answer the open dialog and then the save dialog, which leaves none for
    // the main window's Load further down.
    click("m_openListButton");
    formControl<QLineEdit>(listManager, "m_findEdit")->setText("new@x.org");
    click("m_addButton");
    click("m_saveListButton");
    const QStringList edited = listManager.entries();
    // Five entries come from the file, the blank line among them and the last without a line end;
    // the sixth is the address just added.
    ASSERT_EQ(edited.size(), 6);

    formControl<DoubleClickEdit>(run.form(), "addressFileEdit")->setText(run.dir.path("edited.ema"));
    formControl<QToolButton>(run.form(), "loadAddressesButton")->click(); // Load, its dialog cancelled
    QStringList loaded;
    for (qsizetype i = 0; i < run.form().addresses().count(); ++i)
        loaded.append(QString::fromLatin1(run.form().addresses().at(i)));
    EXPECT_EQ(loaded, edited);
    formControl<DoubleClickEdit>(run.form(), "addressFileEdit")->setText(run.dir.path("again.ema"));
    formControl<QToolButton>(run.form(), "saveAddressesButton")->click(); // Save
    // Equal bytes show that the main window writes a list just as the list manager does.
    EXPECT_EQ(run.dir.read("again.ema"), run.dir.read("edited.ema"));
    EXPECT_EQ(run.prompts.texts(ScriptedPrompts::Kind::Error), QStringList{});
    run.stop();
}

} // namespace
