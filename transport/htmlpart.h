#pragma once

#include <QByteArray>
#include <QList>

// The HTML twin of a message's text (text/html in UTF-8), made ready for
// the client once: its wire lines and their transfer encoding. HTML that is
// ASCII in lines that fit the wire goes as it is ("7bit"); anything else in
// quoted-printable, which keeps every byte and line as they were.
class HtmlPart {
public:
    // Prepares the document; lines end at LF (a CR before it is dropped).
    // The same document again costs only the comparison.
    void setHtml(const QByteArray& utf8Html);
    const QByteArray& html() const { return m_html; }
    bool isEmpty() const { return m_html.isEmpty(); }

    // "7bit" or "quoted-printable".
    const char* transferEncoding() const { return m_quoted ? "quoted-printable" : "7bit"; }
    // The lines as they go on the wire (before the dot-stuffing of SMTP).
    const QList<QByteArray>& lines() const { return m_lines; }

private:
    QByteArray m_html;
    QList<QByteArray> m_lines;
    bool m_quoted = false;
};
