/*
 * Builds the header and boundary lines of a multipart message as lists with one entry per line,
 * without line ends. The caller makes a boundary once and passes the same string to the content
 * type, to each part header and to Closing, since a reader finds the parts by that exact text.
 * File names take a separate path through parameter, which picks a form that needs no escaping.
 */
#include "mimeparts.h"

#include "platform/pathseparator.h"

#include <QMimeDatabase>

namespace mimeparts {

namespace {

// Nothing is escaped here, so the text must hold no quote or backslash, and characters outside
// Latin-1 would be lost.
QByteArray quoted(const QString& text)
{
    return '"' + text.toLatin1() + '"';
}

bool isAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 128; });
}

// A parameter: name="value", or name*=utf-8''value with every byte but the
// attribute characters of RFC 2231 as %XX.
QByteArray parameter(const char* name, const QString& value)
{
    // A quote or backslash would break the quoted string, so such a name takes the encoded form
    // even when it is ASCII: a"b becomes a%22b.
    if (isAscii(value) && !value.contains(QLatin1Char('"')) && !value.contains(QLatin1Char('\\')))
        return name + ('=' + quoted(value));
    return name + ("*=utf-8''" + value.toUtf8().toPercentEncoding("!#$&+^`{|}~"));
}

} // namespace

QString Boundary(const QDateTime& moment)
{
    return QStringLiteral("= Multipart Boundary ") + moment.toString(QStringLiteral("MMddyyHHmm"));
}

// The time stops at the minute, so both boundaries made for one moment end in the same digits; the
// differing words keep the nested parts apart.
QString AlternativeBoundary(const QDateTime& moment)
{
    return QStringLiteral("= Alternative Boundary ") + moment.toString(QStringLiteral("MMddyyHHmm"));
}

QByteArray MultipartContentType(const QString& boundary, const char* subtype)
{
    // The fold is inside the string, so this is one entry holding two physical lines, unlike the
    // header in AlternativePartHeader.
    return QByteArray("Content-Type: multipart/") + subtype + ";\r\n\tboundary=" + quoted(boundary);
}

QList<QByteArray> Preamble()
{
    return {"This is a multipart MIME message.", ""};
}

QList<QByteArray> PlainPartHeader(const QString& boundary, const QString& charSet, const char* transferEncoding)
{
    return {
        "--" + boundary.toLatin1(),
        "Content-Type: text/plain; charset=" + quoted(charSet),
        QByteArray("Content-Transfer-Encoding: ") + transferEncoding,
        "",
    };
}

QList<QByteArray> TextPartHeader(const QString& boundary, const QString& charSet, const char* transferEncoding)
{
    return Preamble() + PlainPartHeader(boundary, charSet, transferEncoding);
}

QList<QByteArray> AlternativePartHeader(const QString& mixedBoundary, const QString& alternativeBoundary)
{
    return {
        "--" + mixedBoundary.toLatin1(),
        "Content-Type: multipart/alternative;",
        "\tboundary=" + quoted(alternativeBoundary),
        "",
    };
}

QList<QByteArray> HtmlPartHeader(const QString& boundary, const char* transferEncoding)
{
    // The line end before a boundary belongs to the boundary, so the empty entry preserves the one
    // that ends the text.
    return {
        "",
        "--" + boundary.toLatin1(),
        "Content-Type: text/html; charset=\"utf-8\"",
        QByteArray("Content-Transfer-Encoding: ") + transferEncoding,
        "",
    };
}

QList<QByteArray> FilePartHeader(const QString& boundary, const QString& fileName, const QString& mimeType)
{
    return {
        "--" + boundary.toLatin1(),
        "Content-Type: " + mimeType.toLatin1() + ';',
        '\t' + parameter("name", fileName),
        "Content-Transfer-Encoding: base64",
        "Content-Disposition: attachment;",
        '\t' + parameter("filename", fileName),
        "",
    };
}

// By the file's name alone: guessing from the content takes binary data
// for text now and then (random bytes that start with "%" read as MATLAB),
// and a part's type must not depend on what the bytes happen to be.
QString FileMimeType(const QString& path)
{
    return QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name();
}

QByteArray MultipartTransferEncoding(const char* textEncoding)
{
    // A multipart may not itself be declared quoted-printable, so a text part in that encoding
    // gives 7bit here.
    return QByteArray("Content-Transfer-Encoding: ") + (qstrcmp(textEncoding, "8bit") == 0 ? "8bit" : "7bit");
}

QList<QByteArray> Closing(const QString& boundary)
{
    return {"", "--" + boundary.toLatin1() + "--"};
}

QString PartFileName(const QString& path)
{
    return path.mid(lastPathSeparator(path) + 1);
}

} // namespace mimeparts
