/*
 * Converts rows to UTF-8 pieces and classifies the whole body in one pass; the class only ever
 * moves away from btAscii, and btAnyText is final.
 */
#include "transport/plainbody.h"

#include "transport/customsmtpclient.h"

void PlainBody::setRows(const QStringList& rows)
{
    if (rows == m_rows) // also at the start: no rows are prepared as none
        return;
    constexpr qsizetype bufferLine = TCustomSmtpClient::MaxLineLength;
    constexpr qsizetype maxWireLine = TCustomSmtpClient::MaxWireLineLength;
    m_rows = rows;
    m_lines.clear();
    m_lines.reserve(rows.size());
    m_text = btAscii;
    for (const QString& row : rows) {
        const QByteArray text = row.toUtf8();
        // Any non-ASCII character takes more UTF-8 bytes than UTF-16 units, so differing sizes
        // reveal one.
        if (text.size() + (text.startsWith('.') ? 1 : 0) > maxWireLine)
            m_text = btAnyText;
        else if (text.size() != row.size() && m_text == btAscii)
            m_text = btShortLines;
        qsizetype at = 0;
        do {
            m_lines.append(text.mid(at, bufferLine));
            // With <=, an empty row still yields one piece, and a row of exactly bufferLine bytes
            // yields a full piece and an empty one.
            at += bufferLine;
        } while (at <= text.size());
    }
}

QString PlainBody::charSet() const
{
    return m_text == btAscii ? QStringLiteral("us-ascii") : QStringLiteral("utf-8");
}
