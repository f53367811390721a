#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The program's text files hold UTF-8 or, when written by an older copy or
// another 8-bit program, Latin-1. A file is read as UTF-8 when its bytes are
// valid UTF-8 and as Latin-1 otherwise, so any bytes read without loss; it is
// written back in the encoding it was read in while its text fits that
// encoding, else in UTF-8. New files are UTF-8.
namespace textcodec {

enum class TextEncoding { Utf8, Latin1 };

struct DecodedText {
    QString text;
    TextEncoding encoding = TextEncoding::Utf8;
};

// True when the bytes are valid UTF-8 (pure ASCII is). Needs no more memory
// than a small buffer, whatever the size of the text.
bool isValidUtf8(QByteArrayView bytes);

// The encoding a text file's bytes are read in.
TextEncoding encodingOf(QByteArrayView bytes);

// The bytes as text in the given encoding.
QString decodeAs(QByteArrayView bytes, TextEncoding encoding);

// The bytes as text, with the encoding they were read in.
DecodedText decodeText(QByteArrayView bytes);

// The encoding text is written in when it was read in preferred: preferred
// while every character fits it, else UTF-8.
TextEncoding encodingFor(QStringView text, TextEncoding preferred);

// The text's bytes in encodingFor(text, preferred).
QByteArray encodeText(QStringView text, TextEncoding preferred);

} // namespace textcodec
