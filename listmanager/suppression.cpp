/*
 * Keeps a list of addresses together with the set of their keys, and loads and saves that list as
 * a text file. Addresses enter through add(), which fills both, so that contains() and addresses()
 * stay in agreement.
 */
#include "listmanager/suppression.h"

#include "listmanager/entryrules.h"
#include "platform/application.h"
#include "platform/fileio.h"
#include "platform/textcodec.h"

#include <QFileInfo>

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
    if (!QFileInfo::exists(fileName))
        return {};
    const QByteArray bytes = fileio::readFile(fileName, fileio::kMaxListFileSize);
    return Suppression(listmanager::linesOfFile(textcodec::decodeText(bytes).text));
}

void Suppression::write(const QString& fileName) const
{
    fileio::saveFile(fileName, listmanager::fileOfLines(m_addresses).toUtf8());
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
