#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Address files as lines of text, one entry a line.
namespace lists {

// The lines of an address file or of the log as the list shows them: the
// text up to its first NUL, split at CR LF, lone CR and lone LF.
QStringList linesOfFile(QStringView text);
// The entries as the text of an address file: each followed by CR LF.
QString fileOfLines(const QStringList& entries);

} // namespace lists
