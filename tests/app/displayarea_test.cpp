#include "app/displayarea.h"

#include <QTest>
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
