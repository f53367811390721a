// The journal's file as a run that ended in the middle of a line leaves it.
#include "app/sendjournal.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

const QByteArray kTime = "2024-05-01T10:00:00Z";

QByteArray line(const QByteArray& kind, const QByteArray& address)
{
    return kind + '\t' + kTime + '\t' + address + '\n';
}

// A journal whose last line lost its end, or more, with the program.
TEST(SendJournal, ALineCutShortCountsForNothingAndTheNextRunsLinesStayWhole)
{
    const QByteArray whole = "skyvane-journal 1\n" + line("sent", "r1%40example.com") +
                             line("sending", "r2%40example.com");
    const QByteArray cutLine = line("sent", "r2%40example.com");
    for (const qsizetype cut : {qsizetype(1), qsizetype(8)}) {
        SCOPED_TRACE(cut);
        testsupport::TempFolder dir;
        const QString path = dir.write(QStringLiteral("list.journal"), whole + cutLine.chopped(cut));

        EarlierRun earlier = SendJournal::read(path, QDate(2024, 5, 1));
        EXPECT_TRUE(earlier.found);
        EXPECT_EQ(QStringList(earlier.delivered.cbegin(), earlier.delivered.cend()), QStringList{"r1@example.com"});
        EXPECT_EQ(earlier.unknown, QStringList{"r2@example.com"});

        SendJournal journal;
        ASSERT_TRUE(journal.open(path, false));
        journal.markSending(QStringLiteral("r3@example.com"));
        journal.close();
        earlier = SendJournal::read(path, QDate(2024, 5, 1));
        EXPECT_EQ(earlier.unknown, (QStringList{"r2@example.com", "r3@example.com"}));
        EXPECT_EQ(earlier.delivered.size(), 1);
    }
}

} // namespace
