#include "app/displayarea.h"
#include "app/mainwindow.h"
#include "tests/app/mailerrun.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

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
    EXPECT_EQ(run.form().displayArea->lines(), (QStringList{"Display Status", failure, failure}));
    run.start();
    EXPECT_EQ(run.form().displayArea->lines(), QStringList{failure}); // the working message failed to log
    run.form().writeLog("lost");
    EXPECT_EQ(run.form().displayArea->lines(), (QStringList{failure, failure}));
    run.stop();
    EXPECT_TRUE(QFile::exists(run.programFile("ini")));
    EXPECT_TRUE(run.prompts.asked.isEmpty());
}
