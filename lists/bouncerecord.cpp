/*
 * Keeps soft bounces in a hash by Suppression::key(), with a separate list of keys that fixes the
 * order of the saved lines. Lines from the file pass through the same addSoft() as new bounces, so
 * both get one entry a day. Changes stay in memory until write() is called.
 */
#include "lists/bouncerecord.h"

#include "lists/listlines.h"
#include "lists/suppression.h"
#include "platform/addrspec.h"
#include "platform/application.h"
#include "platform/fileio.h"
#include "platform/textcodec.h"

#include <algorithm>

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
        // split() gives at least one field, so fields[0] exists. A missing date makes the line
        // junk; missing evidence is just stored empty.
        const QList<QStringView> fields = line.split(QLatin1Char('\t'));
        const QString address = fields[0].trimmed().toString();
        const QDate day = fields.size() > 1 ? QDate::fromString(fields[1].trimmed().toString(), Qt::ISODate) : QDate();
        if (!addrspec::isAddrSpec(address) || !day.isValid()) {
            record.m_junk.append(line.toString());
            return;
        }
        record.addSoft(address, day, fields.size() > 2 ? fields[2].trimmed().toString() : QString());
    });
    return record;
}

void BounceRecord::write(const QString& fileName) const
{
    QStringList lines;
    for (const QString& key : m_order) {
        const auto found = m_addresses.constFind(key);
        if (found == m_addresses.cend())
            continue; // forgotten
        for (const Bounce& bounce : found->bounces)
            lines.append(found->address + QLatin1Char('\t') + bounce.day.toString(Qt::ISODate) + QLatin1Char('\t')
                         + bounce.evidence);
    }
    // Junk lines move below the records on the first save, whatever their place was.
    lines.append(m_junk);
    fileio::saveFile(fileName, lists::fileOfLines(lines).toUtf8());
}

int BounceRecord::addSoft(const QString& address, const QDate& day, const QString& evidence)
{
    const QString key = Suppression::key(address);
    auto found = m_addresses.find(key);
    if (found == m_addresses.end()) {
        if (!m_ordered.contains(key)) { // forgotten and met again: its old place
            m_order.append(key);
            m_ordered.insert(key);
        }
        found = m_addresses.insert(key, Address{address.trimmed(), {}});
    }
    QList<Bounce>& bounces = found->bounces;
    // The first evidence of a day stays. Bounces on 1, 1 and 2 May leave two entries, so the size
    // returned below counts days.
    if (std::none_of(bounces.cbegin(), bounces.cend(), [&day](const Bounce& b) { return b.day == day; })) {
        QString oneLine = evidence;
        // A tab or line break left in the evidence would split the record when it is read back.
        for (QChar& c : oneLine)
            if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                c = QLatin1Char(' ');
        bounces.append({day, oneLine});
    }
    return int(bounces.size());
}

void BounceRecord::forget(QStringView address)
{
    // The key stays in m_order and m_ordered, so write() must skip it, and addSoft() can take it
    // back without listing it twice.
    m_addresses.remove(Suppression::key(address));
}

int BounceRecord::days(QStringView address) const
{
    const auto found = m_addresses.constFind(Suppression::key(address));
    return found == m_addresses.cend() ? 0 : int(found->bounces.size());
}
