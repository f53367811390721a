/*
 * Prints rows into a PDF in a temporary folder, reads that PDF back, and compares rows, positions
 * and page breaks with what was asked for. The first two tests go through print(), which ties the
 * printer setup, PrintLines and the reading together; the last one calls PrintLines itself because
 * no PDF can come of it.
 */
#include "app/printlines.h"
#include "platform/error.h"
#include "tests/app/printedpages.h"
#include "tests/support/testsupport.h"

#include <QPrinter>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

// The same pitch as the 80 pixels checked below: 80 pixels at 720 dpi are 80 / 720 * 72 = 8
// points.
constexpr double pitchPoints = 8;

QList<PrintedPage> print(const QStringList& lines, double height = 100)
{
    TempFolder dir;
    QPrinter printer(QPrinter::HighResolution);
    preparePdf(printer, dir.path("out.pdf"), height);
    PrintLines(lines, printer);
    return readPrintedPages(dir.path("out.pdf"));
}

// Each row has its own number, so a row lost, doubled or out of order at a page break shows up in
// the comparison.
QStringList numbered(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines.append(QStringLiteral("row %1").arg(i));
    return lines;
}

} // namespace

TEST(PrintLines, RowsStartAtTheTopLeftOfThePrintableAreaOneEightPointLineApart)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(720);
    EXPECT_EQ(printLinePitch(printer), 80);

    // The empty row takes its full pitch.
    const QList<PrintedPage> pages = print({"top line", "", "third line", "fourth"});
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(printedTexts(pages)[0], QStringList({"top line", "third line", "fourth"}));
    // The empty row leaves no words in the PDF, so three rows come back for four printed; the gap
    // shows in the second top, 16 points down instead of 8.
    const double tops[] = {0, 2 * pitchPoints, 3 * pitchPoints};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(pages[0][i].x, pdfMargin, 1.0);
        // The glyphs' top sits just below the row's top.
        EXPECT_NEAR(pages[0][i].y, pdfMargin + tops[i], 1.5);
    }
}

TEST(PrintLines, PagesBreakAfterTheRowThatReachesTheBottom)
{
    // 100 points take 13 rows, the 13th passing the bottom and drawn whole;
    // 104 points take 13 rows too, the 13th ending at the bottom exactly.
    struct Case {
        double height;
        int lines;
        QList<int> perPage;
    };
    // Row 13 starts at 12 * 8 = 96 points and ends at 104. That is past a height of 100 and
    // exactly at a height of 104, so both heights break after it.
    const Case cases[] = {
        {100, 3, {3}},          {100, 0, {0}}, // a job with one empty page
        {100, 13, {13}},        {100, 14, {13, 1}},
        {100, 31, {13, 13, 5}}, {104, 39, {13, 13, 13}}, // no blank sheet after a full last page
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " points, " << c.lines << " lines");
        const QList<PrintedPage> pages = print(numbered(c.lines), c.height);
        // Fatal on a mismatch, because the loop below indexes perPage by page number.
        ASSERT_EQ(pages.size(), c.perPage.size());
        QStringList all;
        for (qsizetype p = 0; p < pages.size(); ++p) {
            EXPECT_EQ(pages[p].size(), c.perPage[p]) << "page " << p;
            if (!pages[p].isEmpty()) {
                EXPECT_NEAR(pages[p][0].y, pdfMargin, 1.5) << "page " << p;
            }
            all += printedTexts(pages)[p];
        }
        EXPECT_EQ(all, numbered(c.lines));
    }
}

TEST(PrintLines, AJobThatCannotStartRaisesAnError)
{
    TempFolder dir;
    // A plain file stands where the path needs a folder, so the PDF cannot be created.
    dir.write("blocker", "x");
    const QString file = dir.path("blocker/out.pdf");
    QPrinter printer(QPrinter::HighResolution);
    preparePdf(printer, file);
    try {
        PrintLines({"a"}, printer);
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(e.text(), "Unable to start printing on " + file);
    }
}
