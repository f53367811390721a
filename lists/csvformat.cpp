#include "lists/csvformat.h"

#include <algorithm>
#include <iterator>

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

void appendCell(QByteArray& out, QByteArrayView cell, const Format& format)
{
    const char specials[] = {format.separator, '"', '\r', '\n'};
    const bool quoted = format.quoteAll || std::any_of(cell.begin(), cell.end(), [&](char c) {
                            return std::find(std::begin(specials), std::end(specials), c) != std::end(specials);
                        });
    if (!quoted) {
        out.append(cell);
        return;
    }
    out.append('"');
    for (char c : cell) {
        if (c == '"')
            out.append('"');
        out.append(c);
    }
    out.append('"');
}

} // namespace csv
