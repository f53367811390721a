#pragma once

#include <QByteArray>
#include <QString>

// A message file's bytes and the composer's text. The editor holds one
// character for each line end; the file has CR LF.
namespace composer {

// Latin-1; CR LF, a lone CR and a lone LF each end a line. A line end at
// the very end leaves an empty last line, so saving gives it back.
QString editorTextOfFile(const QByteArray& bytes);

// The editor's raw text (its paragraph and line separators) as the file's
// bytes: lines separated by CR LF, characters as Latin-1.
QByteArray fileOfEditorText(const QString& text);

} // namespace composer
