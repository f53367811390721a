#include "textcodec.h"

#include <QStringDecoder>
#include <algorithm>

namespace textcodec {

bool isValidUtf8(QByteArrayView bytes)
{
    // Checked in pieces decoded into one small buffer. Each piece ends before
    // the first byte of a character that the piece would cut, and a decoder
    // without state counts a character cut off at its end as invalid.
    constexpr qsizetype kPiece = 64 * 1024;
    QString buffer(std::min(kPiece, bytes.size()), Qt::Uninitialized);
    qsizetype at = 0;
    while (at < bytes.size()) {
        qsizetype end = std::min(at + kPiece, bytes.size());
        if (end < bytes.size()) {
            qsizetype lead = end;
            while (lead > end - 3 && (uchar(bytes[lead]) & 0xc0) == 0x80)
                --lead;
            end = lead;
        }
        QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        decoder.appendToBuffer(buffer.data(), bytes.sliced(at, end - at));
        if (decoder.hasError())
            return false;
        at = end;
    }
    return true;
}

TextEncoding encodingOf(QByteArrayView bytes)
{
    return isValidUtf8(bytes) ? TextEncoding::Utf8 : TextEncoding::Latin1;
}

QString decodeAs(QByteArrayView bytes, TextEncoding encoding)
{
    // A byte order mark stays part of the text, so the file's bytes come
    // back as they were (QString::fromUtf8 drops one at the start).
    if (encoding == TextEncoding::Latin1)
        return QString::fromLatin1(bytes);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return utf8(bytes);
}

DecodedText decodeText(QByteArrayView bytes)
{
    const TextEncoding encoding = encodingOf(bytes);
    return {decodeAs(bytes, encoding), encoding};
}

TextEncoding encodingFor(QStringView text, TextEncoding preferred)
{
    if (preferred == TextEncoding::Latin1
        && std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xff; }))
        return TextEncoding::Utf8;
    return preferred;
}

QByteArray encodeText(QStringView text, TextEncoding preferred)
{
    return encodingFor(text, preferred) == TextEncoding::Latin1 ? text.toLatin1() : text.toUtf8();
}

} // namespace textcodec
