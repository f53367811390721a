#include "mimeparts.h"

#include "platform/pathseparator.h"

namespace mimeparts {

namespace {

QByteArray quoted(const QString& text)
{
    return '"' + text.toLatin1() + '"';
}

} // namespace

QString Boundary(const QDateTime& moment)
{
    return QStringLiteral("= Multipart Boundary ") + moment.toString(QStringLiteral("MMddyyHHmm"));
}

QByteArray MultipartContentType(const QString& boundary)
{
    return "Content-Type: multipart/mixed;\r\n\tboundary=" + quoted(boundary);
}

QList<QByteArray> TextPartHeader(const QString& boundary, const QString& charSet)
{
    return {
        "This is a multipart MIME message.",
        "",
        "--" + boundary.toLatin1(),
        "Content-Type: text/plain; charset=" + quoted(charSet),
        "Content-Transfer-Encoding: 7bit",
        "",
    };
}

QList<QByteArray> FilePartHeader(const QString& boundary, const QString& fileName)
{
    return {
        "--" + boundary.toLatin1(),
        "Content-Type: application/octet-stream;",
        "\tname=" + quoted(fileName),
        "Content-Transfer-Encoding: base64",
        "Content-Disposition: attachment;",
        "\tfilename=" + quoted(fileName),
        "",
    };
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
