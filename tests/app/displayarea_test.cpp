#include "app/displayarea.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

// Appended lines reach the widget together: before it is painted, and
// within a short delay when nothing paints it.
TEST(DisplayArea, ShowsAppendedLinesWhenPaintedAndSoonAfter)
{
    DisplayArea area;
    area.resize(300, 100);
    area.appendLine(QStringLiteral("one"));
    area.appendLine(QString());
    EXPECT_EQ(area.lines(), (QStringList{"one", ""}));
    area.grab();
    EXPECT_EQ(area.toPlainText(), QStringLiteral("one\n"));

    area.appendRolling(QStringLiteral("three"));
    EXPECT_EQ(area.lineCount(), 3);
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.toPlainText() == QStringLiteral("one\n\nthree"); }, 2000));
    area.clearLines();
    EXPECT_EQ(area.lines(), QStringList{});
    area.grab();
    EXPECT_EQ(area.toPlainText(), QString());

    // Cleared again before its lines reached the widget.
    area.appendLine(QStringLiteral("four"));
    area.clearLines();
    area.appendLine(QStringLiteral("five"));
    area.grab();
    EXPECT_EQ(area.toPlainText(), QStringLiteral("five"));
}

// A burst of lines is one edit: the document tells its change once, and so
// once to the layout, the scroll bar and accessibility (which sends an event
// to the desktop for each), not once a line. Lines appended one at a time,
// as an Extract appends "Subject not found", make the same one edit.
TEST(DisplayArea, ABurstOfLinesIsOneChangeOfTheDocument)
{
    const QStringList burst = {QStringLiteral("a"), QStringLiteral("b"), QString(), QStringLiteral("d")};
    for (const bool first : {true, false}) {
        for (const bool oneByOne : {false, true}) {
            SCOPED_TRACE(first ? "into an empty area" : "after a shown line");
            SCOPED_TRACE(oneByOne ? "appended one by one" : "appended together");
            DisplayArea area;
            area.resize(300, 100);
            if (!first) {
                area.appendLine(QStringLiteral("shown"));
                area.grab();
            }
            const QSignalSpy changes(area.document(), &QTextDocument::contentsChange);
            if (oneByOne) {
                for (const QString& line : burst)
                    area.appendLine(line);
            } else {
                area.appendLines(burst);
            }
            EXPECT_EQ(changes.size(), 0);
            area.showNow();

            EXPECT_EQ(changes.size(), 1);
            EXPECT_EQ(area.toPlainText(), first ? QStringLiteral("a\nb\n\nd") : QStringLiteral("shown\na\nb\n\nd"));
        }
    }
}

// The lines of a command and its clearings keep their order through the
// bursts: whatever the widget shows after a burst is what lines() held
// then, and the command's end (showNow) leaves nothing behind.
TEST(DisplayArea, BurstsKeepTheLinesInOrderWithTheirClearings)
{
    DisplayArea area;
    area.resize(300, 100);
    const QSignalSpy changes(area.document(), &QTextDocument::contentsChange);
    const QSignalSpy blocks(area.document(), &QTextDocument::blockCountChanged);
    for (int i = 0; i < 3 * DisplayArea::kRollingLimit; ++i) {
        if (i % 5 == 0)
            area.appendLine(QStringLiteral("Subject not found"));
        area.appendRolling(QStringLiteral("line %1").arg(i));
        if (i % 97 == 0) {
            area.showNow();
            EXPECT_EQ(area.toPlainText().split(QLatin1Char('\n')), area.lines());
        }
    }
    area.showNow();
    const QStringList lines = area.lines();
    EXPECT_EQ(area.toPlainText().split(QLatin1Char('\n')), lines);
    EXPECT_LE(lines.size(), DisplayArea::kRollingLimit + 2);
    EXPECT_EQ(lines.constLast(), QStringLiteral("line %1").arg(3 * DisplayArea::kRollingLimit - 1));
    // One edit for each showNow: 7 in the loop, one at the end.
    EXPECT_EQ(changes.size(), 8);
    EXPECT_LE(blocks.size(), 8);
}

// The SMTP echo appends and clears without pause while the event loop
// turns: the widget still gets its bursts while the lines keep coming, and
// a clearing is no edit of its own, so the widget changes (and is repainted,
// and tells accessibility) at most once a kShowDelayMs.
TEST(DisplayArea, LinesAppendedAndClearedWithoutPauseReachTheWidgetAtItsPace)
{
    for (const bool shownBefore : {false, true}) {
        SCOPED_TRACE(shownBefore ? "lines shown before" : "empty before");
        DisplayArea area;
        area.resize(300, 100);
        area.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&area));
        if (shownBefore) {
            area.appendLines({QStringLiteral("an earlier run")});
            QCoreApplication::processEvents();
        }
        const QSignalSpy changes(area.document(), &QTextDocument::contentsChange);
        QElapsedTimer clock;
        clock.start();
        int appended = 0;
        while (clock.elapsed() < 10 * DisplayArea::kShowDelayMs) {
            for (int i = 0; i < 10; ++i)
                area.appendRolling(QStringLiteral("line %1").arg(++appended));
            QCoreApplication::processEvents();
        }
        const qint64 elapsed = clock.elapsed();

        EXPECT_GE(changes.size(), 3);
        EXPECT_LE(changes.size(), elapsed / DisplayArea::kShowDelayMs + 1);
        // Once the lines stop, the last of them follow within the delay.
        EXPECT_TRUE(QTest::qWaitFor([&] { return area.toPlainText().split(QLatin1Char('\n')) == area.lines(); },
                                    10 * DisplayArea::kShowDelayMs));
        EXPECT_EQ(area.lines().constLast(), QStringLiteral("line %1").arg(appended));
        EXPECT_LE(area.lineCount(), DisplayArea::kRollingLimit + 1);
    }
}
