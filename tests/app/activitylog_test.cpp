#include "app/displayarea.h"
#include "app/formnames.h"
#include "app/mainwindow.h"
#include "tests/app/mailerrun.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The texts of the log's lines, each checked for its time stamp and CR LF.
QStringList logTexts(const QByteArray& log)
{
    static const QRegularExpression line(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d (.*)$"));
    QStringList texts;
    for (const QByteArray& l : log.split('\n')) {
        if (l.isEmpty())
            continue;
        EXPECT_TRUE(l.endsWith('\r')) << l.toStdString();
        const auto m = line.match(QString::fromLatin1(l.chopped(1)));
        EXPECT_TRUE(m.hasMatch()) << l.toStdString();
        texts.append(m.captured(1));
    }
    EXPECT_TRUE(log.isEmpty() || log.endsWith('\n'));
    return texts;
}

} // namespace

TEST(ActivityLog, TwoRunsAppendTheirStartAndStopLines)
{
    MailerRun run;
    run.dir.write("skyvane-mailer.txt", "Subject\r\nBody");
    for (int i = 0; i < 2; ++i) {
        run.start();
        run.stop();
    }
    EXPECT_EQ(logTexts(run.log()), (QStringList{"---- Start ----", "Stop", "---- Start ----", "Stop"}));
}

TEST(ActivityLog, TheLogIsClosedAfterTheFirstShowAndReopenedByTheNextLine)
{
    MailerRun run;
    run.dir.write("skyvane-mailer.txt", "");
    run.start();
    // Deleted while closed, the log is created anew by the next line.
    ASSERT_TRUE(QFile::remove(run.programFile("log")));
    run.form().writeLog("");
    run.form().writeLog("second");
    const QByteArray log = run.log();
    EXPECT_EQ(logTexts(log), (QStringList{"", "second"}));
    EXPECT_EQ(log.indexOf("\r\n"), 20); // an empty text: the time stamp and its blank, then CR LF
}

TEST(ActivityLog, ALogThatCannotBeCreatedIsReportedInTheDisplayAreaAndTheProgramGoesOn)
{
    MailerRun run;
    QDir(run.dir.path()).mkdir("skyvane-mailer.log");
    const QString failure = "Can't create log file " + run.programFile("log");
    run.create();
    EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")->lines(),
              (QStringList{"Display Status", failure, failure}));
    run.start();
    EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")->lines(), QStringList{});
    run.form().writeLog("lost");
    EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")->lines(), QStringList{failure});
    run.stop();
    EXPECT_TRUE(QFile::exists(run.programFile("ini")));
    EXPECT_TRUE(run.prompts.asked.isEmpty());
}

// A log that is a symbolic link, or a FIFO, is never written through: the
// link's target stays as it was, the FIFO never blocks, and each attempt
// says why.
TEST(ActivityLog, ALogThatIsALinkOrAFifoIsRefusedAndNothingIsWrittenThrough)
{
    testsupport::TempFolder elsewhere;
    const QString target = elsewhere.write(QStringLiteral("passwd"), "root:x:0:0\n");
    const struct {
        const char* what;
        std::function<bool(const QString&)> make;
        QString reason;
    } cases[] = {
        {"link", [&](const QString& log) { return QFile::link(target, log); }, "a symbolic link"},
        {"dangling link",
         [&](const QString& log) { return QFile::link(elsewhere.path(QStringLiteral("created")), log); },
         "a symbolic link"},
        {"FIFO", [](const QString& log) { return ::mkfifo(QFile::encodeName(log).constData(), 0600) == 0; },
         "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MailerRun run;
        ASSERT_TRUE(c.make(run.programFile("log")));
        run.dir.write("skyvane-mailer.txt", "");
        run.start();
        run.form().writeLog("never written");
        const QString refusal = "Cannot use " + run.programFile("log") + ": " + c.reason;
        EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")->lines(), QStringList{refusal});
        run.stop();
        EXPECT_TRUE(QFile::exists(run.programFile("ini")));
    }
    EXPECT_EQ(elsewhere.read(QStringLiteral("passwd")), "root:x:0:0\n");
    EXPECT_FALSE(QFileInfo::exists(elsewhere.path(QStringLiteral("created"))));
}

// A full disk (here a log beyond the size this process may write) loses
// the lines and nothing else: the user is told once, and the close still
// saves the settings and the message.
TEST(ActivityLog, ALogThatCannotBeWrittenIsReportedOnceAndTheCloseStillSaves)
{
    MailerRun run;
    run.dir.write("skyvane-mailer.log", QByteArray(128 * 1024, 'x'));
    run.dir.write("skyvane-mailer.txt", "Subject\r\nBody");
    {
        testsupport::FileSizeLimit limit(64 * 1024);
        run.start();
        run.form().writeLog("lost");
        run.form().writeLog("lost again");
        formControl<QLineEdit>(run.form(), "signOnEdit")->setText(QStringLiteral("new sign-on"));
        formControl<QLineEdit>(run.form(), "subjectEdit")->setText(QStringLiteral("New subject"));
        run.stop();
    }

    using Kind = ScriptedPrompts::Kind;
    EXPECT_EQ(run.prompts.texts(Kind::Message),
              QStringList{"Cannot write to the log file " + run.programFile("log") + ": File too large"});
    EXPECT_EQ(run.prompts.asked.size(), 1);
    EXPECT_TRUE(run.dir.read(QStringLiteral("skyvane-mailer.ini")).contains("new sign-on"));
    EXPECT_TRUE(run.dir.read(QStringLiteral("skyvane-mailer.txt")).startsWith("New subject"));
}
