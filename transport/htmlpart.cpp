/*
 * Splits an HTML document into lines once and records two facts about them: whether they all fit
 * the wire and whether they are all ASCII. Those flags alone decide the transfer encoding, and
 * lines follows the same decision, so both must be asked with the same eightBitData.
 */
#include "transport/htmlpart.h"

#include "transport/customsmtpclient.h"
#include "transport/quotedprintable.h"

#include <algorithm>
#include <cstring>

namespace {

QList<QByteArray> linesOf(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    // "a\r\nb\n" splits into "a\r", "b" and an empty piece; dropping that piece leaves two lines,
    // and an empty document has none.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

bool fitsWire(const QByteArray& line)
{
    // SMTP doubles a leading dot, so that byte counts towards the limit.
    return line.size() + (line.startsWith('.') ? 1 : 0) <= TCustomSmtpClient::MaxWireLineLength
        && std::memchr(line.constData(), '\0', size_t(line.size())) == nullptr
        && std::memchr(line.constData(), '\r', size_t(line.size())) == nullptr;
}

bool isAscii(const QByteArray& line)
{
    return std::all_of(line.cbegin(), line.cend(), [](char c) { return uchar(c) < 128; });
}

} // namespace

void HtmlPart::setHtml(const QByteArray& utf8Html)
{
    if (utf8Html == m_html)
        return;
    m_html = utf8Html;
    m_lines = linesOf(utf8Html);
    // Without this, lines would go on returning the previous document's quoted-printable form.
    m_quotedLines.clear();
    m_fitsWire = std::all_of(m_lines.cbegin(), m_lines.cend(), fitsWire);
    m_ascii = std::all_of(m_lines.cbegin(), m_lines.cend(), isAscii);
}

const char* HtmlPart::transferEncoding(bool eightBitData) const
{
    if (m_fitsWire && m_ascii)
        return "7bit";
    return m_fitsWire && eightBitData ? "8bit" : "quoted-printable";
}

const QList<QByteArray>& HtmlPart::lines(bool eightBitData)
{
    if (qstrcmp(transferEncoding(eightBitData), "quoted-printable") != 0)
        return m_lines;
    if (m_quotedLines.isEmpty()) {
        m_quotedLines.reserve(m_lines.size() * 2);
        for (const QByteArray& line : std::as_const(m_lines))
            m_quotedLines += quotedprintable::encodeLine(line, false);
    }
    return m_quotedLines;
}
