#include "platform/application.h"
#include "platform/error.h"
#include "platform/guard.h"
#include "platform/widgets/qtprompts.h"
#include "tests/support/testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

TEST(QtPrompts, FiltersMatchAnyLetterCase)
{
    EXPECT_EQ(qtNameFilters("Skyvane Email Address files (*.ema)|*.EMA"),
              QStringList{"Skyvane Email Address files (*.ema) (*.EMA *.ema)"});
    EXPECT_EQ(qtNameFilters("MBX (*.mbx)|*.MBX|All files (*.*)|*.*").size(), 2);
}

TEST(QtPrompts, EachBoxHasItsCaptionIconAndButtonsAndTheErrorReportAFullStop)
{
    QtPrompts real;
    // The default, as the program installs them at start: the error report shows its box.
    Application::setDefaultPrompts(&real);
    const auto uninstall = qScopeGuard([] { Application::setDefaultPrompts(nullptr); });
    using B = QMessageBox::StandardButtons;
    const struct {
        const char* name;
        std::function<void()> ask;
        QString caption;
        QString text;
        QMessageBox::Icon icon;
        B buttons;
    } cases[] = {
        {"message", [&] { real.message("Two\rrows"); }, "SkyvaneMailer", "Two\nrows", QMessageBox::NoIcon,
         QMessageBox::Ok},
        {"warning", [&] { real.warning("List is empty"); }, "Warning", "List is empty", QMessageBox::NoIcon,
         QMessageBox::Ok},
        {"question", [&] { EXPECT_TRUE(real.question("Sure?")); }, "Information", "Sure?",
         QMessageBox::Information, B(QMessageBox::Yes | QMessageBox::No)},
        {"yes, no or cancel", [&] { EXPECT_EQ(real.yesNoCancel("Save?"), Prompts::Answer::Yes); }, "SkyvaneMailer",
         "Save?", QMessageBox::Question, B(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)},
        {"error report", [] { runGuarded([] { throw AppError("Cannot open file /x"); }); }, "SkyvaneMailer",
         "Cannot open file /x.", QMessageBox::Critical, QMessageBox::Ok},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMessageBox* seen = nullptr;
        QString caption, text;
        QMessageBox::Icon icon{};
        B buttons;
        // The box is modal: it is looked at and answered from the event loop it runs.
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            seen = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!seen)
                return;
            answer.stop();
            caption = seen->windowTitle();
            text = seen->text();
            icon = seen->icon();
            buttons = seen->standardButtons();
            seen->button(buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok)->click();
        });
        answer.start(10);
        c.ask();
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(caption, c.caption);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(buttons, c.buttons);
    }
}

// The question for what cannot be undone: No is the default, so Enter
// answers No, and so do Escape and the close box; only a click on Yes is Yes.
TEST(QtPrompts, TheQuestionWithNoAsDefaultTakesEnterAndEscapeForNo)
{
    const struct {
        const char* what;
        std::function<void(QMessageBox&)> answer;
        bool yes;
    } cases[] = {
        {"Enter", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); }, false},
        {"Escape", [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, false},
        {"close box", [](QMessageBox& box) { box.close(); }, false},
        {"Yes", [](QMessageBox& box) { box.button(QMessageBox::Yes)->click(); }, true},
    };
    QtPrompts real;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QAbstractButton* byDefault = nullptr;
        QString caption;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            answer.stop();
            byDefault = box->defaultButton();
            caption = box->windowTitle();
            EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Yes | QMessageBox::No));
            EXPECT_EQ(byDefault, box->button(QMessageBox::No));
            c.answer(*box);
        });
        answer.start(10);
        EXPECT_EQ(real.questionDefaultNo("Send it to all of them again?"), c.yes);
        EXPECT_NE(byDefault, nullptr);
        EXPECT_EQ(caption, "Information");
    }
}

TEST(QtPrompts, PasswordBoxIsMasked)
{
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QInputDialog*>(w); dialog && dialog->isVisible()) {
                auto* edit = dialog->findChild<QLineEdit*>();
                mode = edit->echoMode();
                edit->setText("secret");
                dialog->accept();
            }
        }
    });
    QtPrompts prompts;
    EXPECT_EQ(prompts.password("Password for ann at host"), "secret");
    EXPECT_EQ(mode, QLineEdit::Password);
}

// The real file dialogs: each opens in its folder with its title, filter,
// default suffix and preset name, and a cancelled one chooses nothing.
TEST(QtPrompts, FileDialogsOpenInTheirFolderAndACancelledOneChoosesNothing)
{
    testsupport::TempFolder dir;
    // The dialog keeps its state in the user's settings; these are the test's.
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path("config")));
    const auto restore = qScopeGuard([&] {
        if (savedConfig.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", savedConfig);
    });
    QDir().mkpath(dir.path("lists"));
    const QString folder = dir.path("lists");
    const FileDialogOptions options{"Open address file", "Address files (*.ema)|*.EMA", ".ema",
                                    folder + "/", "list.ema", true};
    QtPrompts real;
    const struct {
        const char* name;
        std::function<QString()> ask;
        QFileDialog::AcceptMode accept;
        QFileDialog::FileMode mode;
    } cases[] = {
        {"open an existing file", [&] { return real.openFile(options); }, QFileDialog::AcceptOpen,
         QFileDialog::ExistingFile},
        {"open any file", [&] {
             FileDialogOptions any = options;
             any.mustExist = false;
             return real.openFile(any);
         }, QFileDialog::AcceptOpen, QFileDialog::AnyFile},
        {"save", [&] { return real.saveFile(options); }, QFileDialog::AcceptSave, QFileDialog::AnyFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool seen = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            answer.stop();
            seen = true;
            EXPECT_EQ(dialog->windowTitle(), "Open address file");
            EXPECT_EQ(dialog->directory().absolutePath(), folder);
            EXPECT_EQ(dialog->nameFilters(), qtNameFilters(options.filter));
            EXPECT_EQ(dialog->defaultSuffix(), "ema");
            EXPECT_EQ(dialog->selectedFiles(), QStringList{folder + "/list.ema"});
            EXPECT_EQ(dialog->acceptMode(), c.accept);
            EXPECT_EQ(dialog->fileMode(), c.mode);
            dialog->reject();
        });
        answer.start(10);
        EXPECT_EQ(c.ask(), QString());
        EXPECT_TRUE(seen);
    }
}
