#include "fileio.h"

#include "error.h"

#include <QFile>
#include <QSaveFile>

namespace fileio {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppError(withFileName("Cannot open file %s", path));
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(withFileName("Cannot open file %s", path));
    return data;
}

void saveFile(const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(withFileName("Cannot create file %s", path));
    if (file.write(data) != data.size() || !file.commit())
        throw AppError(QStringLiteral("Stream write error"));
}

QList<QByteArray> splitLines(const QByteArray& text)
{
    QList<QByteArray> lines;
    const char* p = text.constData();
    const char* end = p + text.size();
    const char* start = p;
    while (p < end) {
        if (*p == '\r' || *p == '\n') {
            lines.append(QByteArray(start, p - start));
            if (*p == '\r' && p + 1 < end && p[1] == '\n')
                ++p;
            start = ++p;
        } else {
            ++p;
        }
    }
    if (start < end)
        lines.append(QByteArray(start, end - start));
    return lines;
}

QByteArray joinLines(const QList<QByteArray>& lines)
{
    qsizetype size = 0;
    for (const QByteArray& line : lines)
        size += line.size() + 2;
    QByteArray text;
    text.reserve(size);
    for (const QByteArray& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

} // namespace fileio
