// The suppression file as people and other programs leave it.
#include "listmanager/suppression.h"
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
    const QByteArray text = QByteArray("ann@example.com\r\n  Bob@Example.org \nbroken") + '\0' +
                            "nul@example.com\r\n\r\nCy Doe <cy@example.net>\r@no-local-part\rno-at-sign\n"
                            "tab\there@example.com\ndan@example.net";
    const QString path = dir.write(QStringLiteral("suppressed.txt"), text);
    const Suppression read = Suppression::read(path);

    EXPECT_EQ(read.addresses(), (QStringList{"ann@example.com", "Bob@Example.org", "dan@example.net"}));
    EXPECT_TRUE(read.contains(u"bob@example.org"));
    EXPECT_FALSE(read.contains(u"nul@example.com"));
    QStringList junk;
    for (const Suppression::JunkLine& line : read.junk())
        junk.append(QString::number(line.number) + QLatin1Char(':') + line.text);
    EXPECT_EQ(junk, (QStringList{QStringLiteral("3:broken") + QChar(0) + QStringLiteral("nul@example.com"),
                                 "5:Cy Doe <cy@example.net>", "6:@no-local-part", "7:no-at-sign",
                                 "8:tab\there@example.com"}));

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
