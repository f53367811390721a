/*
 * Each byte becomes a token, itself or =XX, and a token that no longer fits opens the next wire
 * line whole, so no escape is split.
 */
#include "quotedprintable.h"

namespace quotedprintable {

namespace {

constexpr qsizetype MaxWireLine = 76;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

QByteArray token(char c, bool startsWireLine, bool endsLine)
{
    static const char hex[] = "0123456789ABCDEF";
    const bool literal = (c > 32 && c < 127 && c != '=' && !(c == '.' && startsWireLine)) || (isBlank(c) && !endsLine);
    if (literal)
        return QByteArray(1, c);
    // Through uchar, since a negative char would index outside the table: byte 0xE9 gives =E9.
    const char escape[] = {'=', hex[uchar(c) >> 4], hex[uchar(c) & 15]};
    return QByteArray(escape, 3);
}

} // namespace

QList<QByteArray> encodeLine(QByteArrayView line, bool continues)
{
    QList<QByteArray> wire;
    QByteArray current;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const bool endsLine = i + 1 == line.size() && !continues;
        QByteArray next = token(line[i], current.isEmpty(), endsLine);
        // Room is kept for the soft line break, except after the line's last byte.
        if (current.size() + next.size() > (endsLine ? MaxWireLine : MaxWireLine - 1)) {
            wire.append(current + '=');
            current.clear();
            // Made again because a "." that was literal inside the old line becomes =2E at the
            // start of this one.
            next = token(line[i], true, endsLine);
        }
        current += next;
    }
    // An empty line still yields one empty wire line.
    wire.append(continues ? current + '=' : current);
    return wire;
}

} // namespace quotedprintable
