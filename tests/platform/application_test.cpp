#include "platform/application.h"
#include "platform/error.h"
#include "platform/guard.h"
#include "platform/qtprompts.h"
#include "tests/support/testsupport.h"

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
