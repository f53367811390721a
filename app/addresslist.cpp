#include "addresslist.h"

#include "platform/fileio.h"

#include <algorithm>
#include <cstring>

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
    // Every line end holds a CR or an LF: the larger count is close to the
    // number of lines, so the index is allocated once.
    const auto ends = std::max(std::count(m_text.cbegin(), m_text.cend(), '\n'),
                               std::count(m_text.cbegin(), m_text.cend(), '\r'));
    m_slices.reserve(size_t(ends) + 1);
    const char* base = m_text.constData();
    fileio::forEachLine(m_text, [&](QByteArrayView line) {
        m_slices.push_back({line.data() - base, untilNul(line)});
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
