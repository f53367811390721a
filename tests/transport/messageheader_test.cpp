/*
 * Checks the date text and the message ids made for mail headers. Dates are compared with fixed
 * moments, with the local zone offset and with the running clock; ids are checked for their
 * domain, their form and for repeats. The tests share no state except the process-wide default
 * locale, which the first one changes and puts back.
 */
#include "transport/messageheader.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using namespace messageheader;

// The time given is the wall clock at that offset, not UTC; offsets east of UTC are positive.
QDateTime at(int y, int mo, int d, int h, int mi, int s, int offsetSeconds)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::OffsetFromUTC, offsetSeconds);
}

TEST(MessageDate, EnglishNamesAndTheZoneOffsetWhateverTheLocale)
{
    const QLocale saved;
    // Day and month names taken from the default locale would now come out in German and fail the
    // comparison.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The offset is in seconds: 13 * 3600 + 45 * 60 must read +1345. Days below ten get no leading
    // zero, hours do.
    struct Case {
        QDateTime moment;
        const char* text;
    } const cases[] = {
        {at(2000, 3, 5, 14, 3, 7, 3600), "Sun, 5 Mar 2000 14:03:07 +0100"},
        {at(2000, 1, 10, 9, 5, 0, 0), "Mon, 10 Jan 2000 09:05:00 +0000"},
        {at(2024, 12, 31, 23, 59, 59, -(5 * 3600 + 30 * 60)), "Tue, 31 Dec 2024 23:59:59 -0530"},
        {at(1999, 7, 3, 0, 0, 0, 13 * 3600 + 45 * 60), "Sat, 3 Jul 1999 00:00:00 +1345"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageDate(c.moment), QString::fromLatin1(c.text));
    QLocale::setDefault(saved);
}

TEST(MessageDate, LocalTimeCarriesTheLocalOffset)
{
    const QDateTime now = QDateTime::currentDateTime();
    // The sign is split off first because / and % keep it: -330 minutes gives 5 and 30, so
    // "-0530".
    const int offset = now.offsetFromUtc() / 60;
    const QString sign = offset < 0 ? QStringLiteral("-") : QStringLiteral("+");
    const QString zone = sign
        + QStringLiteral("%1%2")
              .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
              .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    EXPECT_TRUE(MessageDate(now).endsWith(QLatin1Char(' ') + zone)) << MessageDate(now).toStdString();
}

// The current date is kept for a second at most: checked on both sides of
// a change of second.
TEST(MessageDate, CurrentFollowsTheClock)
{
    for (int round = 0; round < 2; ++round) {
        // The second may turn between these calls, so the current date may match either neighbour.
        const QString before = MessageDate(QDateTime::currentDateTime());
        const QString current = CurrentMessageDate();
        const QString after = MessageDate(QDateTime::currentDateTime());
        EXPECT_TRUE(current == before || current == after) << current.toStdString();
        const qint64 second = QDateTime::currentSecsSinceEpoch();
        // Waits at most 1.2 seconds for the next second, so that round two needs a new text.
        for (int i = 0; i < 120 && QDateTime::currentSecsSinceEpoch() == second; ++i)
            QThread::msleep(10);
    }
}

TEST(MessageId, DomainFromTheFromValue)
{
    // An @ inside the quoted name must not count, and "user@" gives an empty domain.
    const std::pair<const char*, const char*> cases[] = {
        {"news@example.com", "example.com"},
        {"Skyvane News <news@mail.example.org>", "mail.example.org"},
        {"\"a@b\" <x@last.example>", "last.example"},
        {"no address here", ""},
        {"", ""},
        {"user@", ""},
    };
    for (const auto& [from, domain] : cases)
        EXPECT_EQ(MessageIdDomain(QString::fromLatin1(from)), QString::fromLatin1(domain)) << from;
}

TEST(MessageId, UniqueForEachMessage)
{
    const QRegularExpression form(QStringLiteral("^<\\d{14}\\.\\d+\\.[0-9a-f]{16}@example\\.com>$"));
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i) {
        const QString id = NewMessageId(QStringLiteral("example.com"));
        ASSERT_TRUE(form.match(id).hasMatch()) << id.toStdString();
        seen.insert(id);
    }
    // The set drops duplicates, so one repeated id would leave 999.
    EXPECT_EQ(seen.size(), 1000);
}

} // namespace
