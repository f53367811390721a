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

SaveStream::SaveStream(const QString& path) : m_file(path)
{
    if (!m_file.open(QIODevice::WriteOnly))
        throw AppError(withFileName("Cannot create file %s", path));
}

void SaveStream::write(QByteArrayView data)
{
    if (m_file.write(data.data(), data.size()) != data.size())
        throw AppError(QStringLiteral("Stream write error"));
}

void SaveStream::commit()
{
    // commit() alone lets a short write that was still buffered pass, and
    // renames the cut file over the target; flush() reports it.
    if (!m_file.flush() || !m_file.commit())
        throw AppError(QStringLiteral("Stream write error"));
}

void saveFile(const QString& path, const QByteArray& data)
{
    SaveStream file(path);
    file.write(data);
    file.commit();
}

QList<QByteArray> splitLines(const QByteArray& text)
{
    QList<QByteArray> lines;
    forEachLine(text, [&](QByteArrayView line) { lines.append(line.toByteArray()); });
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
