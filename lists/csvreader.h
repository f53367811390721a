#pragma once

#include "lists/csvformat.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

// Reading a list file with columns: a header row, then one row of cells a
// recipient (RFC 4180: quoted cells may hold separators, quotes and line
// breaks; a line ends at CR LF, LF or a lone CR).
namespace csv {

// A row left out because its count of cells is not the header's.
struct OddRow {
    qsizetype line; // where the row begins, from 1
    qsizetype cells;
};

struct Table {
    // The file's own buffer with the cells' text written over it, unquoted,
    // one after the other: the cells need no memory of their own.
    QByteArray text;
    Format format;
    QStringList columns;
    int addressColumn = -1;
    std::vector<Cell> cells; // row after row, columns.size() cells each
    qsizetype oddRowCount = 0;
    QList<OddRow> oddRows; // the first of them, for the message
};

// The most odd rows a table names.
inline constexpr qsizetype kOddRowsNamed = 10;

// The table of a file's bytes; fileName goes into the messages. Empty rows
// are skipped; a row with more or fewer cells than the header is left out
// and counted. AppError for a file that cannot be read as a table: an
// unclosed quote (with the line where its cell began), a NUL, no header,
// an empty or repeated column name, no column of addresses.
Table readTable(QByteArray bytes, const QString& fileName);

// Whether a cell holds an address: local part "@" domain without blanks.
bool looksLikeAddress(QByteArrayView cell);

} // namespace csv
