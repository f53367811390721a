#include "lists/csvformat.h"

#include <algorithm>

namespace csv {

QByteArrayView lineEndBytes(LineEnd end)
{
    switch (end) {
    case LineEnd::Lf:
        return "\n";
    case LineEnd::Cr:
        return "\r";
    case LineEnd::CrLf:
        break;
    }
    return "\r\n";
}

namespace {

template <class View>
bool holdsSpecial(View cell, char separator)
{
    return std::any_of(cell.begin(), cell.end(),
                       [&](auto c) { return c == separator || c == '"' || c == '\r' || c == '\n'; });
}

} // namespace

bool needsQuotes(QByteArrayView cell, const Format& format)
{
    return format.quoteAll || holdsSpecial(cell, format.separator);
}

bool needsQuotes(QStringView cell, const Format& format)
{
    return format.quoteAll || holdsSpecial(cell, format.separator);
}

} // namespace csv
