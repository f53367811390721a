// What bounces do to the suppression file and the bounce record in a real
// data folder.
#include "lists/bouncedaddresses.h"
#include "platform/error.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using testsupport::TempFolder;

bounces::Reading reportOn(const QDate& day, const QList<bounces::Bounce>& bounced)
{
    bounces::Reading reading;
    reading.type = bounces::MessageType::DeliveryReport;
    reading.date = day;
    reading.bounces = bounced;
    return reading;
}

const bounces::Bounce kFull{"full@example.com", bounces::Kind::Soft, "4.2.2", "mailbox full"};
const bounces::Bounce kGone{"gone@example.com", bounces::Kind::Hard, "5.1.1", "user unknown"};

class BounceRecording : public testing::Test {
protected:
    BounceOutcome record(const QList<bounces::Reading>& readings)
    {
        return recordBounces(readings, suppression, bounceRecord);
    }
    TempFolder dir;
    QString suppression = dir.path(QStringLiteral("suppressed.txt"));
    QString bounceRecord = dir.path(QStringLiteral("bounces.txt"));
};

// A hard bounce suppresses at once, with its evidence; soft ones count, and
// only a third different day suppresses. Two bounces on one day are one.
TEST_F(BounceRecording, HardAtOnceSoftOnTheThirdDifferentDay)
{
    const QDate monday(2026, 12, 28);
    BounceOutcome outcome = record({reportOn(monday, {kFull, kGone}), reportOn(monday, {kFull})});
    EXPECT_EQ(outcome.suppressed, QStringList{"gone@example.com"});
    EXPECT_EQ(outcome.hard, 1);
    EXPECT_EQ(dir.read(QStringLiteral("suppressed.txt")),
              "gone@example.com\tbounced hard\t2026-12-28\t5.1.1 user unknown\r\n");
    EXPECT_EQ(dir.read(QStringLiteral("bounces.txt")), "full@example.com\t2026-12-28\t4.2.2 mailbox full\r\n");

    // The same mailbox read again counts nothing twice.
    outcome = record({reportOn(monday, {kFull})});
    EXPECT_TRUE(outcome.suppressed.isEmpty());
    EXPECT_EQ(BounceRecord::read(bounceRecord).days(u"FULL@example.com"), 1);

    outcome = record({reportOn(monday.addDays(1), {kFull})});
    EXPECT_TRUE(outcome.suppressed.isEmpty());
    outcome = record({reportOn(monday.addDays(5), {kFull, kGone})});
    EXPECT_EQ(outcome.suppressed, QStringList{"full@example.com"});
    EXPECT_EQ(outcome.leaving, (QStringList{"full@example.com", "gone@example.com"})); // gone: suppressed before
    EXPECT_EQ(dir.read(QStringLiteral("suppressed.txt")),
              "gone@example.com\tbounced hard\t2026-12-28\t5.1.1 user unknown\r\n"
              "full@example.com\tbounced soft \xc3\x97"
              "3\t2027-01-02\t4.2.2 mailbox full\r\n");
    EXPECT_EQ(dir.read(QStringLiteral("bounces.txt")), ""); // suppressed: no longer counted
}

// A link in place of a data file is never followed: nothing is written.
TEST_F(BounceRecording, ALinkedRecordIsRefused)
{
    TempFolder elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.write(QStringLiteral("target"), ""), bounceRecord));
    EXPECT_THROW(record({reportOn(QDate(2026, 12, 28), {kFull})}), AppError);
    EXPECT_EQ(elsewhere.read(QStringLiteral("target")), "");
    EXPECT_FALSE(QFile::exists(suppression));
}

} // namespace
