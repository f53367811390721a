#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// File access for the program's text files. Files are read and written byte
// for byte; a failure throws AppError with the text the user sees.
namespace fileio {

// "Cannot open file %s" when the file cannot be opened or read.
QByteArray readFile(const QString& path);

// Writes through a temporary file renamed over the target, so a failed or
// short write leaves the old file whole. "Cannot create file %s" when the
// file cannot be created, "Stream write error" when a write falls short.
void saveFile(const QString& path, const QByteArray& data);

// Lines of a text: each ends at CR LF, a lone CR or a lone LF; a last line
// without a line end counts, a final line end adds no empty line.
QList<QByteArray> splitLines(const QByteArray& text);

// Each line followed by CR LF.
QByteArray joinLines(const QList<QByteArray>& lines);

} // namespace fileio
