#include "addresslist.h"

#include "lists/csvreader.h"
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

QByteArrayView TAddressList::cellView(qsizetype i, int column) const
{
    if (column < 0 || column >= m_columns.size())
        return {};
    const csv::Cell& c = m_cells[size_t(m_slices[size_t(i)].row) * size_t(m_columns.size()) + size_t(column)];
    return QByteArrayView(m_text.constData() + c.offset, qsizetype(c.size));
}

void TAddressList::append(QByteArrayView entry)
{
    const qsizetype size = untilNul(entry);
    if (m_encoding == textcodec::TextEncoding::Utf8 && !textcodec::isValidUtf8(entry.first(size)))
        m_encoding = textcodec::TextEncoding::Latin1;
    const auto row = quint32(m_columns.isEmpty() ? m_slices.size() : m_cells.size() / size_t(m_columns.size()));
    m_slices.push_back({m_text.size(), quint32(size), row});
    for (int c = 0; c < m_columns.size(); ++c)
        m_cells.push_back(c == m_addressColumn ? csv::Cell{quint32(m_text.size()), quint32(size)} : csv::Cell{0, 0});
    m_text.append(entry.data(), size);
}

void TAddressList::clear()
{
    m_slices = {};
    m_text = QByteArray();
    m_encoding = textcodec::TextEncoding::Utf8;
    m_columns = {};
    m_addressColumn = -1;
    m_cells = {};
    m_format = {};
}

void TAddressList::assignTable(csv::Table table)
{
    clear();
    m_text = std::move(table.text);
    m_cells = std::move(table.cells);
    m_columns = std::move(table.columns);
    m_addressColumn = table.addressColumn;
    m_format = table.format;
    m_encoding = m_format.encoding;
    const size_t columns = size_t(m_columns.size());
    const size_t rows = m_cells.size() / columns;
    m_slices.reserve(rows);
    for (size_t r = 0; r < rows; ++r) {
        const csv::Cell& address = m_cells[r * columns + size_t(m_addressColumn)];
        m_slices.push_back({qsizetype(address.offset), address.size, quint32(r)});
    }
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
        const qsizetype size = shape.nul ? untilNul(line) : line.size();
        m_slices.push_back({line.data() - base, quint32(size), quint32(m_slices.size())});
    });
}

namespace {

// Written in pieces of about a megabyte: no second copy of a long list.
constexpr qsizetype kPiece = 1 << 20;

void flushFull(QByteArray& piece, fileio::SaveStream& out)
{
    if (piece.size() < kPiece)
        return;
    out.write(piece);
    piece.resize(0);
}

} // namespace

void TAddressList::writeTo(fileio::SaveStream& out) const
{
    if (!m_columns.isEmpty()) {
        writeRowsTo(out);
        return;
    }
    QByteArray piece;
    piece.reserve(kPiece + 2);
    for (const Slice& s : m_slices) {
        piece.append(viewOf(s));
        piece.append("\r\n", 2);
        flushFull(piece, out);
    }
    out.write(piece);
}

void TAddressList::writeRowsTo(fileio::SaveStream& out) const
{
    const QByteArrayView lineEnd = csv::lineEndBytes(m_format.lineEnd);
    QByteArray piece;
    piece.reserve(kPiece + 2);
    if (m_format.byteOrderMark)
        piece.append("\xEF\xBB\xBF");
    for (int c = 0; c < m_columns.size(); ++c) {
        if (c > 0)
            piece.append(m_format.separator);
        csv::appendCell(piece, QByteArrayView(textcodec::encodeText(m_columns[c], m_encoding)), m_format,
                        csv::Place::Header);
    }
    const csv::Place place = csv::rowPlace(m_columns.size());
    for (qsizetype i = 0; i < count(); ++i) {
        piece.append(lineEnd);
        for (int c = 0; c < m_columns.size(); ++c) {
            if (c > 0)
                piece.append(m_format.separator);
            csv::appendCell(piece, cellView(i, c), m_format, place);
        }
        flushFull(piece, out);
    }
    if (m_format.finalLineEnd)
        piece.append(lineEnd);
    out.write(piece);
}
