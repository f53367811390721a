#include "lists/suppression.h"

#include "lists/listlines.h"
#include "platform/addrspec.h"
#include "platform/application.h"
#include "platform/fileio.h"
#include "platform/textcodec.h"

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
        const QStringView address = line.trimmed();
        if (address.isEmpty())
            return;
        if (addrspec::isAddrSpec(address.toString())) {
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
    fileio::saveFile(fileName, lists::fileOfLines(lines).toUtf8());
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
