// A new list from a send report: the rows with the outcomes chosen.
#include "lists/reportaddresses.h"
#include "platform/error.h"

#include <gtest/gtest.h>

namespace {

using reportaddresses::parseOutcomes;
using reportaddresses::select;

// Rows as SendReport writes them: quoted fields with commas, quotes and line
// breaks, a formula guard, a client's own refusal of what is no address.
const QByteArray kReport = "address,outcome,code,reply,time,status\r\n"
                           "ann@example.com,sent,250,ok,2026-12-31T10:00:00+01:00,\r\n"
                           "bob@example.com,refused,550,\"5.1.1 <bob@example.com>: no, \"\"never\"\"\",t,5.1.1\r\n"
                           "'=cy@example.com,deferred,450,\"4.2.1 try\r\nlater\",t,4.2.1\r\n"
                           "two words@example.com,refused,,not an address,t,\r\n"
                           "dan@example.com,unknown,,connection lost,t,\r\n"
                           "Bob@Example.com,refused,550,again,t,5.1.1\r\n"
                           "eve@example.com,skipped,,unsubscribed,t,";

TEST(ReportAddresses, TheChosenOutcomesInTheReportsOrderEachOnce)
{
    // A choice of "failed" picks the rows whose outcome is "refused", and "refused" itself is
    // taken as well; "Deferred" shows that case is ignored.
    struct Case {
        const char* choice;
        QStringList addresses;
    };
    const Case cases[] = {
        {"failed,deferred,unknown", {"bob@example.com", "=cy@example.com", "dan@example.com"}},
        {"failed", {"bob@example.com"}},
        {"Deferred", {"=cy@example.com"}},
        {"sent,skipped", {"ann@example.com", "eve@example.com"}},
        {"refused", {"bob@example.com"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        const std::optional<QSet<QString>> outcomes = parseOutcomes(QLatin1String(c.choice), nullptr);
        ASSERT_TRUE(outcomes);
        const reportaddresses::Selection selection = select(kReport, *outcomes, QStringLiteral("r.csv"));
        EXPECT_EQ(selection.addresses, c.addresses);
        // The count covers the rows below the header whatever the choice, the repeated and the
        // unusable ones too. The line break inside the quoted reply to cy starts no row, and the
        // last row counts without one at its end.
        EXPECT_EQ(selection.rows, 7);
    }
}

TEST(ReportAddresses, UnknownOutcomesAndFilesThatAreNoReportAreRefused)
{
    QString error;
    // One unknown word refuses the whole choice, even beside a good one.
    EXPECT_FALSE(parseOutcomes(QStringLiteral("failed,bounced"), &error));
    EXPECT_EQ(error, "unknown outcome 'bounced': choose from failed, sent, deferred, skipped, unknown");
    EXPECT_FALSE(parseOutcomes(QStringLiteral(" , "), &error));
    // The set holds the report's own word, not the "failed" a user types.
    const QSet<QString> failed{QStringLiteral("refused")};
    EXPECT_THROW(select("ann@example.com\r\nbob@example.com\r\n", failed, QStringLiteral("list.ema")), AppError);
    EXPECT_TRUE(select("address,outcome\r\n", failed, QStringLiteral("empty.csv")).addresses.isEmpty());
}

} // namespace
