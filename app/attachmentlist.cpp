#include "app/attachmentlist.h"

#include "mailing/mergefields.h"
#include "platform/inifile.h"

#include <QFileInfo>
#include <QLocale>
#include <QMimeData>
#include <QUrl>

namespace {

const QString kSection = QStringLiteral("Attachments");
const QString kCount = QStringLiteral("Count");

QString fileKey(qsizetype number)
{
    return QStringLiteral("File") + QString::number(number);
}

} // namespace

bool AttachmentList::add(const QString& name)
{
    if (name.trimmed().isEmpty() || m_names.contains(name))
        return false;
    m_names.append(name);
    return true;
}

int AttachmentList::addDropped(const QMimeData& data)
{
    int added = 0;
    for (const QUrl& url : data.urls())
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile() && add(url.toLocalFile()))
            ++added;
    return added;
}

void AttachmentList::removeAt(qsizetype index)
{
    if (index >= 0 && index < m_names.size())
        m_names.removeAt(index);
}

void AttachmentList::rename(qsizetype index, const QString& name)
{
    if (index < 0 || index >= m_names.size())
        return;
    if (name.trimmed().isEmpty())
        m_names.removeAt(index);
    else if (!m_names.contains(name))
        m_names[index] = name;
}

QString AttachmentList::sizeText(const QString& name)
{
    if (mergefields::Template(name).hasFields())
        return QStringLiteral("per recipient");
    const QFileInfo file(name.trimmed());
    if (!file.isFile())
        return QStringLiteral("not found");
    // One way on every machine, as the captions are.
    return QLocale::c().formattedDataSize(file.size(), 1, QLocale::DataSizeTraditionalFormat);
}

void AttachmentList::read(const IniFile& ini)
{
    m_names.clear();
    const int count = ini.readInteger(kSection, kCount, 0);
    for (int i = 1; i <= count && i <= 10000; ++i)
        add(ini.readString(kSection, fileKey(i), QString()));
}

// A name the settings cannot hold on one line is left out. Settings that
// never had attachments get no section for none.
void AttachmentList::write(IniFile& ini) const
{
    if (m_names.isEmpty() && ini.readInteger(kSection, kCount, -1) < 0)
        return;
    int written = 0;
    for (const QString& name : m_names)
        if (ini.writeString(kSection, fileKey(written + 1), name))
            ++written;
    ini.writeInteger(kSection, kCount, written);
}
