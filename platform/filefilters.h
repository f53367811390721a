#pragma once

#include <QString>

// The kinds of file the open and save dialogs offer, in the filter form of
// FileDialogOptions: the program's own kind first (as the caller names it),
// then every kind of text the program reads for it, then every file.
namespace filefilters {

// Address lists: .ema, CSV and plain text, one address a line.
inline QString addressLists(const QString& ownKind)
{
    return ownKind + QStringLiteral("|Lists (*.ema *.csv *.txt)|*.ema;*.csv;*.txt|All files (*)|*");
}

// Messages: .ems and plain text, the subject on the first line.
inline QString messages(const QString& ownKind)
{
    return ownKind + QStringLiteral("|Messages (*.ems *.txt)|*.ems;*.txt|All files (*)|*");
}

} // namespace filefilters
