#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// The fixed texts of a multipart message (RFC 2045, 2046): multipart/mixed
// for a text with files, multipart/alternative for a text with its HTML
// twin, the alternative inside the mixed one when there are both.
namespace mimeparts {

// "= Multipart Boundary " + month, day, year in the century, hour, minute:
// "= Multipart Boundary 0305001403" for 5 March 2000 at 14:03.
QString Boundary(const QDateTime& moment);
// The boundary of the alternative: "= Alternative Boundary 0305001403".
QString AlternativeBoundary(const QDateTime& moment);

// The Content-Type header line of a multipart message, folded over two
// lines; subtype "mixed" or "alternative".
QByteArray MultipartContentType(const QString& boundary, const char* subtype = "mixed");

// The text before the first part, and the blank line after it.
QList<QByteArray> Preamble();

// The text part's boundary and header lines, ending with the blank line.
QList<QByteArray> PlainPartHeader(const QString& boundary, const QString& charSet, const char* transferEncoding);

// Lines 3 to 8 of the message: preamble, first boundary, the text part's header.
QList<QByteArray> TextPartHeader(const QString& boundary, const QString& charSet, const char* transferEncoding);

// The part that holds the alternative inside a multipart/mixed message:
// its boundary and header lines, ending with the blank line.
QList<QByteArray> AlternativePartHeader(const QString& mixedBoundary, const QString& alternativeBoundary);

// The HTML part after the text: the line end of the text, the boundary,
// the part's header and the blank line.
QList<QByteArray> HtmlPartHeader(const QString& boundary, const char* transferEncoding);

// The boundary and header lines that open the part of one file, ending with
// the blank line. The name is a quoted string when it is ASCII, else in the
// form of RFC 2231 (name*=utf-8''…).
QList<QByteArray> FilePartHeader(const QString& boundary, const QString& fileName, const QString& mimeType);

// The type of the file at path as the system's MIME database knows it by its name,
// else application/octet-stream.
QString FileMimeType(const QString& path);

// The Content-Transfer-Encoding of a multipart message whose text part goes in
// textEncoding: 8bit when it does, else 7bit (every other part is 7-bit).
QByteArray MultipartTransferEncoding(const char* textEncoding);

// The empty line and the closing boundary after the last file.
QList<QByteArray> Closing(const QString& boundary);

// The name a file goes by in its part: the listed path after its last separator.
QString PartFileName(const QString& path);

} // namespace mimeparts
