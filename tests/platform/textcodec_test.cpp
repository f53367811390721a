#include "platform/textcodec.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using textcodec::TextEncoding;

TEST(TextCodec, ValidUtf8ReadsAsUtf8AndEverythingElseAsLatin1ByteForByte)
{
    // A character cut by the check's 64 KB pieces is still whole.
    const QByteArray acrossPieces = QByteArray(64 * 1024 - 1, 'a') + "\xf0\x9f\x98\x80";
    const struct {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
    } cases[] = {
        {"empty", "", TextEncoding::Utf8},
        {"ASCII", "a@b.example\r\n", TextEncoding::Utf8},
        {"several scripts and an emoji", testsupport::manyScriptsUtf8(), TextEncoding::Utf8},
        {"a character across the check's pieces", acrossPieces, TextEncoding::Utf8},
        {"a byte order mark, kept",
         "\xef\xbb\xbf"
         "a@b.example\r\n",
         TextEncoding::Utf8},
        {"Latin-1",
         "Gr\xfc\xdf"
         "e \xe9t\xe9",
         TextEncoding::Latin1},
        {"not UTF-8 at all", testsupport::notUtf8Bytes(), TextEncoding::Latin1},
        {"a character cut off at the end", "ok \xe2\x82", TextEncoding::Latin1},
        {"an overlong form", "\xc0\xaf", TextEncoding::Latin1},
        {"a surrogate half", "\xed\xa0\x80", TextEncoding::Latin1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const textcodec::DecodedText text = textcodec::decodeText(c.bytes);
        EXPECT_EQ(text.encoding, c.encoding);
        if (c.encoding == TextEncoding::Latin1) {
            EXPECT_EQ(text.text.size(), c.bytes.size()); // one character a byte
        }
        EXPECT_EQ(textcodec::encodeText(text.text, text.encoding), c.bytes);
    }
    EXPECT_EQ(textcodec::decodeText(testsupport::manyScriptsUtf8()).text.right(2),
              QString::fromUtf8("\xf0\x9f\x98\x80"));
}

TEST(TextCodec, TextThatNoLongerFitsLatin1IsWrittenInUtf8)
{
    const QString latin = QString::fromLatin1("Caf\xe9");
    EXPECT_EQ(textcodec::encodeText(latin, TextEncoding::Latin1), "Caf\xe9");
    EXPECT_EQ(textcodec::encodeText(latin, TextEncoding::Utf8), "Caf\xc3\xa9");
    // One euro sign moves the whole text to UTF-8, so the accented letter before it also grows
    // from one byte to two.
    const QString euro = latin + QChar(0x20ac);
    EXPECT_EQ(textcodec::encodingFor(euro, TextEncoding::Latin1), TextEncoding::Utf8);
    EXPECT_EQ(textcodec::encodeText(euro, TextEncoding::Latin1), "Caf\xc3\xa9\xe2\x82\xac");
}
