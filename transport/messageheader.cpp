#include "messageheader.h"

#include <QRandomGenerator>
#include <atomic>

namespace messageheader {

namespace {

// The texts of the current second. Working out the local time makes the C
// library look at the zone file each time, so they are made once a second
// (for each thread) instead of once a message.
struct SecondTexts {
    qint64 second = -1;
    QString date;     // MessageDate of the second
    QString utcStamp; // yyyyMMddHHmmss in UTC, for the Message-ID
};

const SecondTexts& currentSecond()
{
    thread_local SecondTexts texts;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    if (now != texts.second) {
        const QDateTime moment = QDateTime::fromSecsSinceEpoch(now);
        texts.date = MessageDate(moment);
        texts.utcStamp = moment.toUTC().toString(QStringLiteral("yyyyMMddHHmmss"));
        texts.second = now;
    }
    return texts;
}

} // namespace

QString MessageDate(const QDateTime& moment)
{
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate date = moment.date();
    const QTime time = moment.time();
    const int offset = moment.offsetFromUtc() / 60;
    const int absolute = offset < 0 ? -offset : offset;
    return QStringLiteral("%1, %2 %3 %4 %5:%6:%7 %8%9%10")
        .arg(QLatin1String(days[date.dayOfWeek() % 7]))
        .arg(date.day())
        .arg(QLatin1String(months[date.month() - 1]))
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.second(), 2, 10, QLatin1Char('0'))
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(absolute / 60, 2, 10, QLatin1Char('0'))
        .arg(absolute % 60, 2, 10, QLatin1Char('0'));
}

QString CurrentMessageDate()
{
    return currentSecond().date;
}

QString MessageIdDomain(const QString& hdrFrom)
{
    const qsizetype at = hdrFrom.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return QString();
    qsizetype end = at + 1;
    while (end < hdrFrom.size() && hdrFrom[end] != QLatin1Char('>') && hdrFrom[end].unicode() > 32)
        ++end;
    return hdrFrom.mid(at + 1, end - at - 1);
}

QString NewMessageId(const QString& domain)
{
    static std::atomic<quint64> counter{0};
    const QString random = QString::number(QRandomGenerator::global()->generate64(), 16);
    // One pass of arg for all four.
    return QStringLiteral("<%1.%2.%3@%4>")
        .arg(currentSecond().utcStamp, QString::number(++counter), random.rightJustified(16, QLatin1Char('0')), domain);
}

} // namespace messageheader
