#pragma once

#include <QByteArrayView>
#include <QString>

class TAddressList;

// Reading a list from a file wherever one is opened: an address file (.ema,
// one address a line) or a file with columns (.csv), told apart by name and,
// for other names, by the first line.
namespace lists {

// Whether the file is read as one with columns: a name ending in .csv or
// .tsv, never one in .ema; another name when its first line holds a comma,
// a semicolon or a tab, or begins with a quote (no address does).
bool hasColumns(const QString& path, QByteArrayView bytes);

// An open or save dialog's filter for address files with the files with
// columns added: "Address files (*.ema)|*.EMA" and a pair for .csv/.tsv.
QString withColumnFiles(const QString& addressFilter);

// Replaces the list by the file's. Returns what the user should know of a
// file with columns that was read all the same (the rows left out because
// their cells do not match the header), empty when nothing. AppError when
// the file cannot be read or taken as a list; the list is then unchanged.
QString readListFile(const QString& path, TAddressList& list);
// The same for the file's bytes, already read.
QString readListBytes(QByteArray bytes, const QString& path, TAddressList& list);

} // namespace lists
