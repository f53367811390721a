#include "platform/application.h"
#include "platform/error.h"
#include "platform/guard.h"
#include "platform/qtprompts.h"
#include "tests/support/testsupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using testsupport::ScopedPrompts;
using testsupport::TempFolder;

TEST(Application, DerivedNamesReplaceOrAppendTheExtensionAndKeepLetterCase)
{
    TempFolder dir;
    Application::setExecutablePath(dir.path("Skyvane-Mailer"));
    EXPECT_EQ(Application::derivedFileName("ini"), dir.path("Skyvane-Mailer.ini"));
    Application::setExecutablePath(dir.path("MAILER.EXE"));
    EXPECT_EQ(Application::derivedFileName("log"), dir.path("MAILER.log"));
    EXPECT_EQ(Application::programFolder(), dir.path());
    Application::setExecutablePath(QString());
}

TEST(Application, WithAProgramFolderThatCannotBeWrittenTheFilesLiveInTheConfigurationFolder)
{
    TempFolder dir;
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path("config")));
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    ASSERT_TRUE(config.startsWith(dir.path("config/")));
    // A missing folder cannot be written, not even by root; a read-only one
    // stands for an installed copy where permissions hold.
    QStringList folders{dir.path("missing")};
    if (!testsupport::runningAsRoot()) {
        QDir(dir.path()).mkdir("installed");
        QFile::setPermissions(dir.path("installed"), QFile::ReadOwner | QFile::ExeOwner);
        folders.append(dir.path("installed"));
    }
    for (const QString& folder : folders) {
        Application::setExecutablePath(folder + "/skyvane-mailer");
        EXPECT_EQ(Application::dataFolder(), config);
        EXPECT_EQ(Application::derivedFileName("log"), config + "/skyvane-mailer.log");
        EXPECT_TRUE(QFileInfo(config).isDir());
        EXPECT_EQ(Application::programFolder(), folder);
    }
    Application::setExecutablePath(QString());
    if (savedConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);
}

TEST(Application, GuardHandsErrorsToTheReport)
{
    ScopedPrompts prompts;
    bool after = false;
    runGuarded([] { throw AppError("Cannot open file /x"); });
    guarded([&] { after = true; })();
    EXPECT_TRUE(after);
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Error), QStringList{"Cannot open file /x"});
}

TEST(QtPrompts, FiltersMatchAnyLetterCase)
{
    EXPECT_EQ(qtNameFilters("Skyvane Email Address files (*.ema)|*.EMA"),
              QStringList{"Skyvane Email Address files (*.ema) (*.EMA *.ema)"});
    EXPECT_EQ(qtNameFilters("MBX (*.mbx)|*.MBX|All files (*.*)|*.*").size(), 2);
}

TEST(QtPrompts, EachBoxHasItsCaptionIconAndButtonsAndTheErrorReportAFullStop)
{
    QtPrompts real;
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
