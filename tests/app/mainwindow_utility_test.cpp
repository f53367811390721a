#include "app/formnames.h"
#include "app/localip.h"
#include "app/mainwindow.h"
#include "app/printlines.h"
#include "platform/application.h"
#include "tests/app/mailerrun.h"
#include "tests/app/printedpages.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <gtest/gtest.h>

using Kind = ScriptedPrompts::Kind;

namespace {

// "&Print Message" with a PDF printer in the default printer's place.
QList<PrintedPage> printBody(MailerRun& run, const QString& body)
{
    formControl<QLineEdit>(run.form(), "subjectEdit")->setText("Subject");
    formControl<QPlainTextEdit>(run.form(), "messageBody")->setPlainText(body);
    QPrinter printer(QPrinter::HighResolution);
    preparePdf(printer, run.dir.path("out.pdf"));
    setDefaultPrinter(&printer);
    formControl<QAction>(run.form(), "printAction")->trigger();
    setDefaultPrinter(nullptr);
    EXPECT_EQ(run.prompts.allTexts(), QStringList{});
    return readPrintedPages(run.dir.path("out.pdf"));
}

// A count of 3 gives "row 1\nrow 2\nrow 3", with no line break at the end that would add an empty
// row.
QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("row %1").arg(i));
    return lines.join('\n');
}

} // namespace

TEST(UtilityCommands, PrintMessagePrintsTheBodyRowsPageByPage)
{
    MailerRun run;
    run.start();
    // 100 points of printable height hold 13 rows.
    const struct {
        int lines;
        QList<int> perPage;
    } cases[] = {{3, {3}}, {30, {13, 13, 4}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const QList<PrintedPage> pages = printBody(run, numberedLines(c.lines));
        // Has to stop the test on a mismatch, because perPage is indexed by page number below.
        ASSERT_EQ(pages.size(), c.perPage.size());
        QStringList all;
        for (qsizetype p = 0; p < pages.size(); ++p) {
            EXPECT_EQ(pages[p].size(), c.perPage[p]) << "page " << p;
            // The first row of each page, not just of the first one, has to start at the margins.
            EXPECT_NEAR(pages[p][0].x, pdfMargin, 1.0) << "page " << p;
            EXPECT_NEAR(pages[p][0].y, pdfMargin, 1.5) << "page " << p;
            all += printedTexts(pages)[p];
        }
        // The subject is not printed.
        EXPECT_EQ(all.join('\n'), numberedLines(c.lines));
    }
}

TEST(UtilityCommands, PrintMessagePrintsAWrappedLineAsTheRowsTheMemoShows)
{
    MailerRun run;
    run.start();
    QStringList words;
    // The 40 words and the blanks between them make one line of 269 characters, meant to be too
    // long for the memo's width.
    for (int i = 0; i < 40; ++i)
        words.append(QStringLiteral("word%1").arg(i));
    const QList<PrintedPage> pages = printBody(run, words.join(' ') + "\nlast");
    const QStringList rows = run.form().bodyLines();
    // Without wrapping there would be exactly two rows, so more than two proves that the long line
    // was broken.
    ASSERT_GT(rows.size(), 2);
    QStringList printed;
    for (const QStringList& page : printedTexts(pages))
        printed += page;
    QStringList shown;
    for (const QString& row : rows)
        shown.append(row.trimmed());
    EXPECT_EQ(printed.join('|').toStdString(), shown.join('|').toStdString());
}

TEST(UtilityCommands, PrintMessageWithoutAPrinterShowsThePrintError)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a default printer";
    MailerRun run;
    run.start();
    formControl<QAction>(run.form(), "printAction")->trigger();
    EXPECT_EQ(run.prompts.texts(Kind::Error), QStringList{"No default printer is installed"});
}

TEST(UtilityCommands, AboutAndIPCheckShowTheirTextsRowByRow)
{
    MailerRun run;
    run.start();
    formControl<QAction>(run.form(), "aboutAction")->trigger();
    formControl<QAction>(run.form(), "ipCheckAction")->trigger();
    // Rows are separated by a lone CR; the rows with odd blanks keep them.
    EXPECT_EQ(run.prompts.texts(Kind::Information),
              QStringList{"Skyvane Bulk Mailer\r Ver 1.01\rThanks for using Skyvane Mailer.\r \r"
                          " Made Possible By You... Thanks! "});
    EXPECT_EQ(run.prompts.texts(Kind::Message), QStringList{"IP: " + GetLocalIPAddress()});
}

TEST(UtilityCommands, ExitAsksAndClosesTheWindowOnlyOnYes)
{
    MailerRun run;
    run.start();
    formControl<QLineEdit>(run.form(), "subjectEdit")->setText("unsaved");
    run.prompts.answers = {false};
    formControl<QAction>(run.form(), "exitAction")->trigger();
    EXPECT_EQ(run.prompts.texts(Kind::Question), QStringList{"Are you sure you want to Exit now?"});
    EXPECT_TRUE(run.form().isVisible());
    EXPECT_FALSE(Application::terminating());
    EXPECT_FALSE(run.log().contains("Stop"));
    EXPECT_EQ(formControl<QLineEdit>(run.form(), "subjectEdit")->text(), "unsaved");

    run.prompts.answers = {true};
    formControl<QAction>(run.form(), "exitAction")->trigger();
    EXPECT_FALSE(run.form().isVisible());
    EXPECT_TRUE(Application::terminating());
    EXPECT_TRUE(run.log().contains("Stop"));
    EXPECT_TRUE(run.dir.read("skyvane-mailer.txt").startsWith("unsaved\r\n"));
}
