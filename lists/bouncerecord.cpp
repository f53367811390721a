#include "lists/bouncerecord.h"

#include "lists/listlines.h"
#include "lists/suppression.h"
#include "platform/addrspec.h"
#include "platform/application.h"
#include "platform/fileio.h"
#include "platform/textcodec.h"

#include <QSet>

QString BounceRecord::defaultFileName()
{
    return Application::dataFolder() + QStringLiteral("/bounces.txt");
}

BounceRecord BounceRecord::read(const QString& fileName)
{
    const QString text = textcodec::decodeText(fileio::readDataFile(fileName, fileio::kMaxListFileSize)).text;
    BounceRecord record;
    fileio::forEachLine(QStringView(text), [&record](QStringView line) {
        if (line.trimmed().isEmpty())
            return;
        const QList<QStringView> fields = line.split(QLatin1Char('\t'));
        const QString address = fields[0].trimmed().toString();
        const QDate day = fields.size() > 1 ? QDate::fromString(fields[1].trimmed().toString(), Qt::ISODate) : QDate();
        if (!addrspec::isAddrSpec(address) || !day.isValid()) {
            record.m_junk.append(line.toString());
            return;
        }
        record.m_bounces.append({address, day, fields.size() > 2 ? fields[2].trimmed().toString() : QString()});
    });
    return record;
}

void BounceRecord::write(const QString& fileName) const
{
    QStringList lines;
    for (const Bounce& bounce : m_bounces)
        lines.append(bounce.address + QLatin1Char('\t') + bounce.day.toString(Qt::ISODate) + QLatin1Char('\t') +
                     bounce.evidence);
    lines.append(m_junk);
    fileio::saveFile(fileName, lists::fileOfLines(lines).toUtf8());
}

int BounceRecord::addSoft(const QString& address, const QDate& day, const QString& evidence)
{
    const QString key = Suppression::key(address);
    bool known = false;
    for (const Bounce& bounce : m_bounces)
        known = known || (bounce.day == day && Suppression::key(bounce.address) == key);
    if (!known) {
        QString oneLine = evidence;
        oneLine.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        m_bounces.append({address.trimmed(), day, oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '))});
    }
    return days(address);
}

void BounceRecord::forget(QStringView address)
{
    const QString key = Suppression::key(address);
    m_bounces.removeIf([&key](const Bounce& bounce) { return Suppression::key(bounce.address) == key; });
}

int BounceRecord::days(QStringView address) const
{
    const QString key = Suppression::key(address);
    QSet<QDate> days;
    for (const Bounce& bounce : m_bounces)
        if (Suppression::key(bounce.address) == key)
            days.insert(bounce.day);
    return int(days.size());
}
