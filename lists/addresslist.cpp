#include "addresslist.h"

#include "platform/fileio.h"

#include <algorithm>
#include <cstring>

namespace {

// What an address file's text holds, found in one pass of vector compares
// (the sums go in blocks of 255 bytes into one byte each).
struct TextShape {
    qsizetype lines = 0; // as fileio::forEachLine() finds them
    bool ascii = true;   // no byte above 0x7f, so the text is UTF-8
    bool nul = false;    // a NUL somewhere
};

TextShape shapeOf(QByteArrayView text)
{
    const auto* p = reinterpret_cast<const uchar*>(text.data());
    const qsizetype last = text.size() - 1;
    if (last < 0)
        return {};
    // A line ends at every LF and at every CR not followed by an LF; the
    // last byte either ends the last line or belongs to it, so a text has
    // one line more than it has line ends before its last byte.
    qsizetype ends = 0;
    uchar any = p[last];
    uchar nuls = p[last] == 0;
    for (qsizetype i = 0; i < last;) {
        const qsizetype stop = std::min(last, i + 255);
        uchar block = 0;
        for (; i < stop; ++i) {
            block += uchar((p[i] == '\n') | ((p[i] == '\r') & (p[i + 1] != '\n')));
            any |= p[i];
            nuls |= p[i] == 0;
        }
        ends += block;
    }
    return {ends + 1, any < 0x80, nuls != 0};
}

} // namespace

qsizetype TAddressList::untilNul(QByteArrayView entry)
{
    const void* nul = std::memchr(entry.data(), 0, size_t(entry.size()));
    return nul ? static_cast<const char*>(nul) - entry.data() : entry.size();
}

void TAddressList::append(QByteArrayView entry)
{
    const qsizetype size = untilNul(entry);
    if (m_encoding == textcodec::TextEncoding::Utf8 && !textcodec::isValidUtf8(entry.first(size)))
        m_encoding = textcodec::TextEncoding::Latin1;
    m_slices.push_back({m_text.size(), size});
    m_text.append(entry.data(), size);
}

void TAddressList::clear()
{
    m_slices = {};
    m_text = QByteArray();
    m_encoding = textcodec::TextEncoding::Utf8;
}

void TAddressList::assignFileText(QByteArray text)
{
    clear();
    m_text = std::move(text);
    // The index is allocated once, at its size; a file without a NUL, which
    // is nearly every file, has no entry cut short by one; and one of ASCII
    // needs no check of its UTF-8.
    const TextShape shape = shapeOf(m_text);
    m_encoding = shape.ascii ? textcodec::TextEncoding::Utf8 : textcodec::encodingOf(m_text);
    m_slices.reserve(size_t(shape.lines));
    const char* base = m_text.constData();
    fileio::forEachLine(m_text, [&](QByteArrayView line) {
        m_slices.push_back({line.data() - base, shape.nul ? untilNul(line) : line.size()});
    });
}

void TAddressList::writeTo(fileio::SaveStream& out) const
{
    // Written in pieces of about a megabyte: no second copy of a long list.
    constexpr qsizetype kPiece = 1 << 20;
    QByteArray piece;
    piece.reserve(kPiece + 2);
    for (const Slice& s : m_slices) {
        if (piece.size() + s.size + 2 > kPiece && !piece.isEmpty()) {
            out.write(piece);
            piece.resize(0);
        }
        piece.append(viewOf(s));
        piece.append("\r\n", 2);
    }
    out.write(piece);
}
