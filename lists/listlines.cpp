#include "lists/listlines.h"

#include "platform/fileio.h"

namespace lists {

QStringList linesOfFile(QStringView text)
{
    const qsizetype nul = text.indexOf(QChar(0));
    return fileio::splitLines(nul < 0 ? text : text.left(nul));
}

QString fileOfLines(const QStringList& entries)
{
    qsizetype size = 0;
    for (const QString& entry : entries)
        size += entry.size() + 2;
    QString text;
    text.reserve(size);
    for (const QString& entry : entries)
        text += entry + QLatin1String("\r\n");
    return text;
}

} // namespace lists
