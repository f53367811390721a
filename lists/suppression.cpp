#include "lists/suppression.h"

#include "lists/listlines.h"
#include "platform/addrspec.h"
#include "platform/application.h"
#include "platform/fileio.h"
#include "platform/textcodec.h"

const QString Suppression::kUnsubscribed = QStringLiteral("unsubscribed");
const QString Suppression::kBouncedHard = QStringLiteral("bounced hard");
const QString Suppression::kBouncedSoft = QStringLiteral("bounced soft \u00d73");
const QString Suppression::kAddedByHand = QStringLiteral("added by hand");

namespace {

// A field of a line: no tab, no line break, no blanks at either end.
QString fieldText(const QString& text)
{
    QString field = text;
    for (QChar& c : field)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0))
            c = QLatin1Char(' ');
    return field.trimmed();
}

} // namespace

Suppression::Suppression(const QStringList& addresses)
{
    add(addresses);
}

QString Suppression::defaultFileName()
{
    return Application::dataFolder() + QStringLiteral("/suppressed.txt");
}

Suppression Suppression::read(const QString& fileName)
{
    const QString text = textcodec::decodeText(fileio::readDataFile(fileName, fileio::kMaxListFileSize)).text;
    Suppression suppression;
    qsizetype number = 0;
    fileio::forEachLine(QStringView(text), [&](QStringView line) {
        ++number;
        if (line.trimmed().isEmpty())
            return;
        const QList<QStringView> fields = line.split(QLatin1Char('\t'));
        const QString address = fields[0].trimmed().toString();
        if (addrspec::isAddrSpec(address)) {
            const auto field = [&fields](qsizetype i) {
                return i < fields.size() ? fields[i].trimmed().toString() : QString();
            };
            suppression.add(Entry{address, field(1), field(2), field(3)});
            return;
        }
        suppression.m_junk.append({number, line.toString()});
    });
    return suppression;
}

void Suppression::write(const QString& fileName) const
{
    QStringList lines;
    lines.reserve(m_entries.size() + m_junk.size());
    for (const Entry& entry : m_entries) {
        QStringList fields{entry.address, entry.reason, entry.date, entry.evidence};
        while (fields.size() > 1 && fields.back().isEmpty())
            fields.removeLast(); // a bare address stays one
        lines.append(fields.join(QLatin1Char('\t')));
    }
    for (const JunkLine& junk : m_junk)
        lines.append(junk.text);
    fileio::saveFile(fileName, lists::fileOfLines(lines).toUtf8());
}

void Suppression::add(const QStringList& addresses)
{
    for (const QString& address : addresses)
        add(Entry{address, {}, {}, {}});
}

void Suppression::add(const QStringList& addresses, const QString& reason, const QString& date)
{
    for (const QString& address : addresses)
        add(Entry{address, reason, date, {}});
}

bool Suppression::add(const Entry& entry)
{
    const QString k = key(entry.address);
    if (k.isEmpty() || m_keys.contains(k))
        return false;
    m_keys.insert(k);
    const QString address = entry.address.trimmed();
    m_addresses.append(address);
    m_entries.append({address, fieldText(entry.reason), fieldText(entry.date), fieldText(entry.evidence)});
    return true;
}

bool Suppression::remove(QStringView address)
{
    const QString k = key(address);
    if (!m_keys.remove(k))
        return false;
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (key(m_entries[i].address) == k) {
            m_entries.removeAt(i);
            m_addresses.removeAt(i);
            break;
        }
    return true;
}

QString Suppression::key(QStringView address)
{
    return address.trimmed().toString().toCaseFolded();
}
