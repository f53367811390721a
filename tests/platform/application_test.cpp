/*
 * Checks the state that Application keeps for the whole program: the path of the executable, from
 * which the data folder and file names follow, and the prompts that questions and error reports go
 * to. Prompts set by a test come before an installed default, and with neither in place every box
 * ends up in the log. Since this state outlives a single test, each test has to undo what it sets,
 * either by clearing the path or through objects that restore things when destroyed.
 */
#include "platform/application.h"
#include "platform/error.h"
#include "platform/guard.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <functional>
#include <gtest/gtest.h>

using testsupport::ScopedPrompts;
using testsupport::TempFolder;
using Kind = ScriptedPrompts::Kind;

namespace {

// Prompts installed as the program's default while the object lives.
struct InstalledDefault : ScriptedPrompts {
    InstalledDefault() { Application::setDefaultPrompts(this); }
    // Runs before the ScriptedPrompts part is destroyed, so the program is not left pointing at a
    // dead object. It sets no default at all rather than the earlier one, so two of these must not
    // be nested.
    ~InstalledDefault() override { Application::setDefaultPrompts(nullptr); }
};

// The warnings written while the object lives, one string each.
class CapturedWarnings {
public:
    // The handler is in place before s_lines is set; a message in between is dropped by the null
    // test in keep.
    CapturedWarnings() : m_previous(qInstallMessageHandler(&CapturedWarnings::keep)) { s_lines = &lines; }
    ~CapturedWarnings()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    QStringList lines;

private:
    static void keep(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Messages of other types are swallowed while the object lives, because the earlier
        // handler is not called.
        if (type == QtWarningMsg && s_lines)
            s_lines->append(text);
    }
    // Qt takes a plain function as its message handler, so the list has to be reached through a
    // static pointer. That allows one living object at a time: a second would take over the
    // pointer and clear it at its end.
    static inline QStringList* s_lines = nullptr;
    QtMessageHandler m_previous;
};

FileDialogOptions titled(const QString& title)
{
    FileDialogOptions options;
    options.title = title;
    return options;
}

} // namespace

TEST(Application, DerivedNamesReplaceOrAppendTheExtensionAndKeepLetterCase)
{
    TempFolder dir;
    Application::setExecutablePath(dir.path("Skyvane-Mailer"));
    EXPECT_EQ(Application::derivedFileName("ini"), dir.path("Skyvane-Mailer.ini"));
    Application::setExecutablePath(dir.path("MAILER.EXE"));
    EXPECT_EQ(Application::derivedFileName("log"), dir.path("MAILER.log"));
    EXPECT_EQ(Application::programFolder(), dir.path());
    // Keeps later tests from deriving names from a folder that is deleted with this test.
    Application::setExecutablePath(QString());
}

TEST(Application, WithAProgramFolderThatCannotBeWrittenTheFilesLiveInTheConfigurationFolder)
{
    TempFolder dir;
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.path("config")));
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    // Makes sure that the changed variable took effect before the calls below create a folder
    // there.
    ASSERT_TRUE(config.startsWith(dir.path("config/")));
    // A missing folder cannot be written, not even by root; a read-only one
    // stands for an installed copy where permissions hold.
    // A system folder is an installed copy's, even for root who may write it.
    QStringList folders{dir.path("missing"), QStringLiteral("/usr/bin"), QStringLiteral("/usr/local/bin")};
    // Permission bits do not hold root back, so the read-only folder would count as writable.
    if (!testsupport::runningAsRoot()) {
        QDir(dir.path()).mkdir("installed");
        QFile::setPermissions(dir.path("installed"), QFile::ReadOwner | QFile::ExeOwner);
        folders.append(dir.path("installed"));
    }
    for (const QString& folder : folders) {
        Application::setExecutablePath(folder + "/skyvane-mailer");
        EXPECT_EQ(Application::dataFolder(), config);
        EXPECT_EQ(Application::derivedFileName("log"), config + "/skyvane-mailer.log");
        // Nothing in the test creates this folder, so asking for the data folder or a derived name
        // must have done so.
        EXPECT_TRUE(QFileInfo(config).isDir());
        EXPECT_EQ(Application::programFolder(), folder);
    }
    Application::setExecutablePath(QString());
    // Null means the variable was not set; one that was set but empty is put back as empty.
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
    // runGuarded runs its action at once, while guarded returns a callable, hence the second pair
    // of brackets. That it runs at all shows that the error before it went no further.
    guarded([&] { after = true; })();
    EXPECT_TRUE(after);
    EXPECT_EQ(prompts.texts(ScriptedPrompts::Kind::Error), QStringList{"Cannot open file /x"});
}

TEST(Application, PromptsOfATestGiveWayToTheInstalledDefaultWhenRemoved)
{
    InstalledDefault installed;
    {
        ScopedPrompts test;
        runGuarded([] { throw AppError("While the test's are in"); });
        EXPECT_EQ(test.texts(Kind::Error), QStringList{"While the test's are in"});
    }
    runGuarded([] { throw AppError("After"); });
    // The list holds "After" alone, so the earlier error reached the test's prompts only.
    EXPECT_EQ(installed.texts(Kind::Error), QStringList{"After"});
    EXPECT_EQ(&Application::prompts(), &installed);
}

TEST(Application, WithoutInstalledPromptsEveryBoxGoesToTheLogAndIsAnsweredNoOrCancelled)
{
    // No scripted prompts live in this test, so this is the fallback that writes to the log.
    Prompts& prompts = Application::prompts();
    const struct {
        const char* name;
        std::function<void()> ask;
        // A box is logged as its title, a colon and its text; a file dialog has "cancelled" for
        // the text. The error report also gains a full stop that the scripted prompts above do not
        // receive.
        QString logged;
    } cases[] = {
        {"message", [&] { prompts.message("Done"); }, "SkyvaneMailer: Done"},
        {"warning", [&] { prompts.warning("List is empty"); }, "Warning: List is empty"},
        {"information", [&] { prompts.information("Sent"); }, "Information: Sent"},
        {"question", [&] { EXPECT_FALSE(prompts.question("Sure?")); }, "Information: Sure?"},
        {"error report", [] { runGuarded([] { throw AppError("Cannot open file /x"); }); },
         "SkyvaneMailer: Cannot open file /x."},
        {"open", [&] { EXPECT_EQ(prompts.openFile(titled("Open")), QString()); }, "Open: cancelled"},
        {"save", [&] { EXPECT_EQ(prompts.saveFile(titled("Save As")), QString()); }, "Save As: cancelled"},
        {"password", [&] { EXPECT_EQ(prompts.password("Password for ann"), QString()); },
         "SkyvaneMailer: Password for ann"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each case, so that the comparison below also fails when a box writes more than
        // one line.
        CapturedWarnings warnings;
        c.ask();
        EXPECT_EQ(warnings.lines, QStringList{c.logged});
    }
}
