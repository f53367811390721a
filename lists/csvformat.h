#pragma once

#include "platform/textcodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

// The shape of a list file with columns (RFC 4180): what it was written
// with, so that saving writes it back the same way.
namespace csv {

enum class LineEnd { CrLf, Lf, Cr };

struct Format {
    char separator = ',';            // ',' ';' or a tab, as the header row uses
    LineEnd lineEnd = LineEnd::CrLf; // that of the header row
    bool byteOrderMark = false;
    bool quoteAll = false;    // every cell of the file stood in quotes
    bool finalLineEnd = true; // the last row ended with a line end
    textcodec::TextEncoding encoding = textcodec::TextEncoding::Utf8;

    bool operator==(const Format&) const = default;
};

// A cell's bytes in the buffer of its list.
struct Cell {
    quint32 offset;
    quint32 size;
};

QByteArrayView lineEndBytes(LineEnd end);

// Where a cell stands: a column name of the header row, whose separators
// outside quotes tell the reader the file's; a cell of a table of one
// column, where nothing else tells them; or a cell of another row.
enum class Place { Header, OnlyColumn, Row };
inline Place rowPlace(qsizetype columns)
{
    return columns == 1 ? Place::OnlyColumn : Place::Row;
}

// Whether a cell is written in quotes: when it holds the separator, a
// quote or a line break, or when the file quoted every cell; outside a
// row of several cells also when it holds another of the separators.
bool needsQuotes(QByteArrayView cell, const Format& format, Place place);
bool needsQuotes(QStringView cell, const Format& format, Place place);

// Appends a cell as the format writes it, in quotes with its quotes doubled
// where needsQuotes(); as bytes of the list, or as text.
template <class Out, class View> void appendCell(Out& out, View cell, const Format& format, Place place = Place::Row)
{
    if (!needsQuotes(cell, format, place)) {
        out.append(cell);
        return;
    }
    out.append('"');
    for (auto c : cell) {
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
}

} // namespace csv
