#pragma once

#include "platform/textcodec.h"

#include <QByteArray>
#include <QByteArrayView>

// The shape of a list file with columns (RFC 4180): what it was written
// with, so that saving writes it back the same way.
namespace csv {

enum class LineEnd { CrLf, Lf, Cr };

struct Format {
    char separator = ',';     // ',' ';' or a tab, as the header row uses
    LineEnd lineEnd = LineEnd::CrLf; // that of the header row
    bool byteOrderMark = false;
    bool quoteAll = false;    // every cell of the file stood in quotes
    bool finalLineEnd = true; // the last row ended with a line end
    textcodec::TextEncoding encoding = textcodec::TextEncoding::Utf8;
};

// A cell's bytes in the buffer of its list.
struct Cell {
    quint32 offset;
    quint32 size;
};

QByteArrayView lineEndBytes(LineEnd end);

// Appends a cell as the format writes it: in quotes, with its quotes
// doubled, when it holds the separator, a quote or a line break, or when
// the file quoted every cell.
void appendCell(QByteArray& out, QByteArrayView cell, const Format& format);

} // namespace csv
