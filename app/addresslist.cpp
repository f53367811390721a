#include "addresslist.h"

#include "platform/fileio.h"

#include <algorithm>
#include <cstring>

namespace {

// The number of lines fileio::forEachLine() finds in a text. A line ends at
// every LF and at every CR not followed by an LF; the last byte either ends
// the last line or belongs to it, so a text has one line more than it has
// line ends before its last byte. The ends are summed in blocks of 255 bytes
// into one byte, which the compiler makes vector compares of.
qsizetype lineCount(QByteArrayView text)
{
    const auto* p = reinterpret_cast<const uchar*>(text.data());
    const qsizetype last = text.size() - 1;
    if (last < 0)
        return 0;
    qsizetype ends = 0;
    for (qsizetype i = 0; i < last;) {
        const qsizetype stop = std::min(last, i + 255);
        uchar block = 0;
        for (; i < stop; ++i)
            block += uchar((p[i] == '\n') | ((p[i] == '\r') & (p[i + 1] != '\n')));
        ends += block;
    }
    return ends + 1;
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
    m_encoding = textcodec::encodingOf(m_text);
    // The index is allocated once, at its size; and a file without a NUL,
    // which is nearly every file, has no entry cut short by one.
    m_slices.reserve(size_t(lineCount(m_text)));
    const char* base = m_text.constData();
    const bool hasNul = std::memchr(base, 0, size_t(m_text.size())) != nullptr;
    fileio::forEachLine(m_text, [&](QByteArrayView line) {
        m_slices.push_back({line.data() - base, hasNul ? untilNul(line) : line.size()});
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
