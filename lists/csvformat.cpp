/*
 * Chooses line-end bytes and decides which cells need quotes, with one template serving both bytes
 * and text.
 */
#include "lists/csvformat.h"

#include <algorithm>

namespace csv {

QByteArrayView lineEndBytes(LineEnd end)
{
    switch (end) {
    case LineEnd::Lf: return "\n";
    case LineEnd::Cr: return "\r";
    case LineEnd::CrLf: break;
    }
    return "\r\n";
}

namespace {

template <class View> bool quoted(View cell, const Format& format, Place place)
{
    return format.quoteAll || std::any_of(cell.begin(), cell.end(), [&](auto c) {
               // With ';' as separator, "a,b" stays bare in a Row but is quoted as Header or
               // OnlyColumn. An empty cell is quoted only under quoteAll.
               return c == format.separator || c == '"' || c == '\r' || c == '\n'
                   || (place != Place::Row && (c == ',' || c == ';' || c == '\t'));
           });
}

} // namespace

bool needsQuotes(QByteArrayView cell, const Format& format, Place place)
{
    return quoted(cell, format, place);
}

bool needsQuotes(QStringView cell, const Format& format, Place place)
{
    return quoted(cell, format, place);
}

} // namespace csv
