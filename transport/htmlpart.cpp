#include "transport/htmlpart.h"

#include "transport/customsmtpclient.h"
#include "transport/quotedprintable.h"

#include <algorithm>

namespace {

QList<QByteArray> linesOf(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

bool fitsSevenBit(const QList<QByteArray>& lines)
{
    return std::all_of(lines.cbegin(), lines.cend(), [](const QByteArray& line) {
        const bool fits = line.size() + (line.startsWith('.') ? 1 : 0) <= TCustomSmtpClient::MaxWireLineLength;
        return fits && std::all_of(line.cbegin(), line.cend(), [](char c) { return c > 0 && c < 127 && c != '\r'; });
    });
}

} // namespace

void HtmlPart::setHtml(const QByteArray& utf8Html)
{
    if (utf8Html == m_html)
        return;
    m_html = utf8Html;
    m_lines = linesOf(utf8Html);
    m_quoted = !fitsSevenBit(m_lines);
    if (!m_quoted)
        return;
    QList<QByteArray> wire;
    wire.reserve(m_lines.size() * 2);
    for (const QByteArray& line : std::as_const(m_lines))
        wire += quotedprintable::encodeLine(line, false);
    m_lines = std::move(wire);
}
