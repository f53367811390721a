#pragma once

#include <QByteArray>
#include <QList>

// The HTML twin of a message's text (text/html in UTF-8), made ready for
// the client once: its wire lines and their transfer encoding. HTML in
// lines that fit the wire goes as it is: "7bit" when it is ASCII, "8bit"
// when the message goes as 8-bit data (its text is 8-bit, over 8BITMIME);
// anything else in quoted-printable, which keeps every byte and line.
class HtmlPart {
public:
    // Prepares the document; lines end at LF (a CR before it is dropped).
    // The same document again costs only the comparison.
    void setHtml(const QByteArray& utf8Html);
    const QByteArray& html() const { return m_html; }
    bool isEmpty() const { return m_html.isEmpty(); }

    // "7bit", "8bit" or "quoted-printable", for a message that goes as
    // 8-bit data or not.
    const char* transferEncoding(bool eightBitData) const;
    // The lines in that encoding as they go on the wire (before the
    // dot-stuffing of SMTP); quoted-printable is made once, when needed.
    const QList<QByteArray>& lines(bool eightBitData);

private:
    QByteArray m_html;
    QList<QByteArray> m_lines;       // as they are
    QList<QByteArray> m_quotedLines; // in quoted-printable, once needed
    bool m_ascii = true;
    bool m_fitsWire = true; // every line fits a line on the wire as it is
};
