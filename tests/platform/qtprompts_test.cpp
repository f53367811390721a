#include "platform/application.h"
#include "platform/error.h"
#include "platform/filefilters.h"
#include "platform/guard.h"
#include "platform/widgets/qtprompts.h"
#include "tests/support/modalanswer.h"
#include "tests/support/testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The file dialog keeps its state in the user's settings: a test's own
// settings folder for as long as it lives.
class ScopedConfigHome {
public:
    explicit ScopedConfigHome(const QString& folder) : m_saved(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
    }
    ~ScopedConfigHome()
    {
        if (m_saved.isNull())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", m_saved);
    }

private:
    QByteArray m_saved;
};

} // namespace

// Each filter is named once, with the patterns the dialog matches.
TEST(QtPrompts, EachFilterIsNamedOnce)
{
    EXPECT_EQ(qtNameFilters(filefilters::addressLists("Skyvane Email Address files (*.ema)|*.ema")),
              (QStringList{"Skyvane Email Address files (*.ema)", "Lists (*.ema *.csv *.txt)", "All files (*)"}));
    EXPECT_EQ(qtNameFilters(filefilters::messages("Skyvane Email Message files (*.ems)|*.ems")),
              (QStringList{"Skyvane Email Message files (*.ems)", "Messages (*.ems *.txt)", "All files (*)"}));
    EXPECT_EQ(qtNameFilters("MBX files|*.MBX"), QStringList{"MBX files (*.mbx)"});
    EXPECT_EQ(qtNameFilters("Lists with columns (*.csv, *.tsv)|*.CSV;*.TSV|All files (*.*)|*.*"),
              (QStringList{"Lists with columns (*.csv *.tsv)", "All files (*.*)"}));
}

// The real dialog, as a user sees it: the list's filters, and the files
// each one shows, in any letter case.
TEST(QtPrompts, TheListDialogShowsTheFilesOfEachFilterInAnyCase)
{
    testsupport::TempFolder dir;
    const ScopedConfigHome config(dir.path("config"));
    const QString folder = dir.path("lists");
    QDir().mkpath(folder);
    for (const char* name : {"old.EMA", "new.ema", "people.csv", "plain.txt", "photo.png", "README"})
        QFile(folder + "/" + name).open(QIODevice::WriteOnly);
    FileDialogOptions options;
    options.title = "Open address file";
    options.filter = filefilters::addressLists("Skyvane Email Address files (*.ema)|*.ema");
    options.initialDir = folder;
    options.mustExist = true;
    const QStringList expected[] = {
        {"new.ema", "old.EMA"},
        {"new.ema", "old.EMA", "people.csv", "plain.txt"},
        {"README", "new.ema", "old.EMA", "people.csv", "photo.png", "plain.txt"},
    };
    QStringList filters;
    QList<QStringList> shown;
    const testsupport::ModalAnswer<QFileDialog> answer([&](QFileDialog& dialog) {
        filters = dialog.nameFilters();
        auto* view = dialog.findChild<QListView*>("listView");
        ASSERT_NE(view, nullptr);
        for (const QString& filter : std::as_const(filters)) {
            dialog.selectNameFilter(filter);
            QStringList names;
            // The folder is read in a thread of the dialog's own.
            const bool complete = QTest::qWaitFor(
                [&] {
                    names.clear();
                    const QModelIndex root = view->rootIndex();
                    for (int row = 0; row < view->model()->rowCount(root); ++row)
                        names.append(view->model()->index(row, 0, root).data().toString());
                    names.sort(Qt::CaseSensitive);
                    return names.size() == expected[shown.size()].size();
                },
                5000);
            EXPECT_TRUE(complete) << filter.toStdString() << ": " << names.join(' ').toStdString();
            shown.append(names);
        }
        dialog.reject();
    });
    QtPrompts real;
    EXPECT_EQ(real.openFile(options), QString());
    EXPECT_EQ(filters,
              (QStringList{"Skyvane Email Address files (*.ema)", "Lists (*.ema *.csv *.txt)", "All files (*)"}));
    ASSERT_EQ(shown.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(shown[i], expected[i]) << filters.value(i).toStdString();
}

// Every box has the program's name as its caption.
TEST(QtPrompts, EachBoxHasTheProgramsCaptionItsIconAndButtonsAndTheErrorReportAFullStop)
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
        {"warning", [&] { real.warning("List is empty"); }, "SkyvaneMailer", "List is empty", QMessageBox::NoIcon,
         QMessageBox::Ok},
        {"information", [&] { real.information("About"); }, "SkyvaneMailer", "About", QMessageBox::Information,
         QMessageBox::Ok},
        {"question", [&] { EXPECT_TRUE(real.question("Sure?")); }, "SkyvaneMailer", "Sure?", QMessageBox::Information,
         B(QMessageBox::Yes | QMessageBox::No)},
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
        EXPECT_EQ(caption, "SkyvaneMailer");
    }
}

TEST(QtPrompts, PasswordBoxIsMasked)
{
    // Starts as Normal, so the check at the end fails if the handler never saw the edit.
    QLineEdit::EchoMode mode = QLineEdit::Normal;
    // Queued before the call below, which blocks: the handler can only run from the dialog's own
    // event loop.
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
    const ScopedConfigHome config(dir.path("config"));
    QDir().mkpath(dir.path("lists"));
    const QString folder = dir.path("lists");
    const FileDialogOptions options{
        "Open address file", "Address files (*.ema)|*.EMA", ".ema", folder + "/", "list.ema", true};
    QtPrompts real;
    const struct {
        const char* name;
        std::function<QString()> ask;
        QFileDialog::AcceptMode accept;
        QFileDialog::FileMode mode;
    } cases[] = {
        {"open an existing file", [&] { return real.openFile(options); }, QFileDialog::AcceptOpen,
         QFileDialog::ExistingFile},
        {"open any file",
         [&] {
             FileDialogOptions any = options;
             any.mustExist = false;
             return real.openFile(any);
         },
         QFileDialog::AcceptOpen, QFileDialog::AnyFile},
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
