/*
 * Holds addresses in the order they were added and moves them between memory and a text file. The
 * list constructor, read() and later callers all go through add(), which compares by key(), so the
 * ordered list and the set of keys grow together. Lines that pass for no address are set aside by
 * read() and put after the addresses by write().
 */
#include "listmanager/suppression.h"

#include "listmanager/entryrules.h"
#include "platform/application.h"
#include "platform/fileio.h"
#include "platform/textcodec.h"

#include <algorithm>

Suppression::Suppression(const QStringList& addresses)
{
    add(addresses);
}

QString Suppression::defaultFileName()
{
    return Application::dataFolder() + QStringLiteral("/suppressed.txt");
}

namespace {

// An address as far as a line of the file can tell: one word with an "@"
// between other characters and nothing that could not stand in an address
// on the wire.
bool isAddressLine(QStringView line)
{
    const qsizetype at = line.indexOf(QLatin1Char('@'));
    // Without an "@" the index is -1. "@b" and "a@" fail here too, while "a@b" goes on to the
    // character test.
    if (at <= 0 || at == line.size() - 1)
        return false;
    return std::none_of(line.begin(), line.end(), [](QChar c) {
        return c.unicode() <= 0x20 || c.unicode() == 0x7f || c == QLatin1Char('<') || c == QLatin1Char('>');
    });
}

} // namespace

Suppression Suppression::read(const QString& fileName)
{
    const QString text = textcodec::decodeText(fileio::readDataFile(fileName, fileio::kMaxListFileSize)).text;
    Suppression suppression;
    qsizetype number = 0;
    fileio::forEachLine(QStringView(text), [&](QStringView line) {
        // Counted before blank lines are dropped, so the number stays the line's place in the
        // file.
        ++number;
        const QStringView address = line.trimmed();
        if (address.isEmpty())
            return;
        if (isAddressLine(address)) {
            suppression.add({address.toString()});
            return;
        }
        suppression.m_junk.append({number, line.toString()});
    });
    return suppression;
}

void Suppression::write(const QString& fileName) const
{
    QStringList lines = m_addresses;
    for (const JunkLine& junk : m_junk)
        lines.append(junk.text);
    fileio::saveFile(fileName, listmanager::fileOfLines(lines).toUtf8());
}

void Suppression::add(const QStringList& addresses)
{
    for (const QString& address : addresses) {
        const QString k = key(address);
        if (k.isEmpty() || m_keys.contains(k))
            continue;
        m_keys.insert(k);
        m_addresses.append(address.trimmed());
    }
}

QString Suppression::key(QStringView address)
{
    return address.trimmed().toString().toCaseFolded();
}
