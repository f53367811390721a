#pragma once

#include "transport/smtptypes.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

// A plain-text body given as rows of text (no line ends), made ready for the
// client once: the rows in UTF-8 in pieces that its line buffer holds, and
// what they are, from which the client picks the plainest transfer encoding
// and the charset that keep every row as it is.
class PlainBody {
public:
    // Prepares the rows; rows equal to the last ones cost only the comparison.
    void setRows(const QStringList& rows);
    const QStringList& rows() const { return m_rows; }

    // A row longer than the client's line buffer (MaxLineLength) goes in
    // pieces that fill it, and the piece after a full one continues the row
    // (an empty one when nothing is left): quoted-printable joins them with
    // soft line breaks, so that the row arrives whole.
    const QList<QByteArray>& lines() const { return m_lines; }
    // btAscii when every row is ASCII and fits a line on the wire,
    // btShortLines when 8-bit rows do, else btAnyText. A row goes on the
    // wire with a leading "." doubled (RFC 5321 4.5.2), so a row of 998
    // characters that starts with one does not fit.
    TSmtpBodyText text() const { return m_text; }
    // "us-ascii" for ASCII rows, else "utf-8".
    QString charSet() const;

private:
    QStringList m_rows;
    QList<QByteArray> m_lines;
    TSmtpBodyText m_text = btAscii;
};
