// The suppression file as people and other programs leave it.
#include "lists/suppression.h"
#include "platform/error.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using testsupport::TempFolder;

// Line by line: a line that is no address is passed over and kept, and the
// addresses after it count; a NUL ends nothing but its own line.
TEST(Suppression, EachLineCountsAloneAndJunkIsKeptAside)
{
    TempFolder dir;
    const QByteArray text = QByteArray("ann@example.com\r\n  Bob@Example.org \nbroken") + '\0'
        + "nul@example.com\r\n\r\nCy Doe <cy@example.net>\r@no-local-part\rno-at-sign\n"
          "tab\there@example.com\ndan@example.net";
    const QString path = dir.write(QStringLiteral("suppressed.txt"), text);
    const Suppression read = Suppression::read(path);

    EXPECT_EQ(read.addresses(), (QStringList{"ann@example.com", "Bob@Example.org", "dan@example.net"}));
    EXPECT_TRUE(read.contains(u"bob@example.org"));
    EXPECT_FALSE(read.contains(u"nul@example.com"));
    QStringList junk;
    for (const Suppression::JunkLine& line : read.junk())
        junk.append(QString::number(line.number) + QLatin1Char(':') + line.text);
    EXPECT_EQ(
        junk,
        (QStringList{QStringLiteral("3:broken") + QChar(0) + QStringLiteral("nul@example.com"),
                     "5:Cy Doe <cy@example.net>", "6:@no-local-part", "7:no-at-sign", "8:tab\there@example.com"}));

    // Written back, nothing is lost, the junk after the addresses.
    read.write(path);
    const Suppression again = Suppression::read(path);
    EXPECT_EQ(again.addresses(), read.addresses());
    EXPECT_EQ(again.junk().size(), read.junk().size());
}

TEST(Suppression, AMissingFileHoldsNobodyAndALinkOrAFifoIsRefused)
{
    TempFolder dir;
    TempFolder elsewhere;
    EXPECT_TRUE(Suppression::read(dir.path(QStringLiteral("suppressed.txt"))).isEmpty());
    const QString link = dir.path(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(elsewhere.write(QStringLiteral("list"), "ann@example.com\n"), link));
    EXPECT_THROW(Suppression::read(link), AppError);
    const QString fifo = testsupport::makeFifo(dir, QStringLiteral("fifo.txt"));
    ASSERT_FALSE(fifo.isEmpty());
    EXPECT_THROW(Suppression::read(fifo), AppError); // without waiting for a writer
}

} // namespace

namespace {

// Lines of bare addresses, as files before the reasons hold, and lines with
// a reason, a date and evidence read side by side; written back, each keeps
// its form, and what a program adds brings no tab or line break of its own.
TEST(Suppression, OldAndNewLinesReadSideBySide)
{
    TempFolder dir;
    const QString path = dir.write(QStringLiteral("suppressed.txt"),
                                   "ann@example.com\r\n"
                                   "bob@example.org\tbounced hard\t2026-12-30\t5.1.1 User unknown\r\n"
                                   "cy@example.net\tunsubscribed\t2026-12-29\n"
                                   "UNSUBSCRIBE\ttab@example.com\n"
                                   " dan@example.net \t bounced soft \xc3\x97"
                                   "3 \t2026-12-28\t 4.2.2 full \r\n");
    Suppression read = Suppression::read(path);
    EXPECT_EQ(read.addresses(),
              (QStringList{"ann@example.com", "bob@example.org", "cy@example.net", "dan@example.net"}));
    ASSERT_EQ(read.entries().size(), 4);
    EXPECT_EQ(read.entries()[0].reason, QString());
    EXPECT_EQ(read.entries()[1].reason, Suppression::kBouncedHard);
    EXPECT_EQ(read.entries()[1].date, "2026-12-30");
    EXPECT_EQ(read.entries()[1].evidence, "5.1.1 User unknown");
    EXPECT_EQ(read.entries()[2].evidence, QString());
    EXPECT_EQ(read.entries()[3].reason, Suppression::kBouncedSoft);
    ASSERT_EQ(read.junk().size(), 1); // the word is no address: the line stays junk
    EXPECT_EQ(read.junk()[0].number, 4);

    EXPECT_FALSE(read.add(Suppression::Entry{"BOB@example.org", Suppression::kUnsubscribed, {}, {}}));
    EXPECT_TRUE(read.add(Suppression::Entry{"eve@example.com", Suppression::kBouncedHard, "2026-12-31",
                                            "5.1.1 a\tdiagnostic\r\nwith breaks"}));
    EXPECT_TRUE(read.remove(u"CY@example.net"));
    EXPECT_FALSE(read.remove(u"nobody@example.net"));
    read.write(path);
    EXPECT_EQ(dir.read(QStringLiteral("suppressed.txt")),
              "ann@example.com\r\n"
              "bob@example.org\tbounced hard\t2026-12-30\t5.1.1 User unknown\r\n"
              "dan@example.net\tbounced soft \xc3\x97"
              "3\t2026-12-28\t4.2.2 full\r\n"
              "eve@example.com\tbounced hard\t2026-12-31\t5.1.1 a diagnostic  with breaks\r\n"
              "UNSUBSCRIBE\ttab@example.com\r\n");
}

} // namespace
