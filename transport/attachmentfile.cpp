// The attachment file operations of the client: a file is read in slices of
// 45 bytes, each sent as one base64 line of 60 characters (RFC 2045).
#include "transport/customsmtpclient.h"

#include "transport/attachmentexception.h"

#include <QFile>

namespace {

constexpr qint64 BytesPerLine = 45;

} // namespace

void TCustomSmtpClient::OpenAttachment(QFile& file, const QString& fileName)
{
    file.setFileName(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw AttachmentException(QStringLiteral("Cannot open file ") + fileName);
}

void TCustomSmtpClient::EncodeAttachmentLine(QFile& file, QByteArray& line, bool& more)
{
    char bytes[BytesPerLine];
    qint64 count = 0;
    while (count < BytesPerLine) {
        const qint64 read = file.read(bytes + count, BytesPerLine - count);
        if (read < 0)
            throw AttachmentException(QStringLiteral("Stream read error"));
        if (read == 0)
            break;
        count += read;
    }
    line = QByteArray::fromRawData(bytes, count).toBase64();
    more = !file.atEnd();
}

void TCustomSmtpClient::CloseAttachment(QFile& file)
{
    file.close();
}
