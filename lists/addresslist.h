#pragma once

#include "lists/csvformat.h"
#include "platform/textcodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace fileio {
class SaveStream;
}
namespace csv {
struct Table;
}

// The recipients: an ordered list of texts, indexed from 0, each ending at
// its first NUL byte; entries may be empty and may repeat. A list read from
// a file with columns has rows of cells under named columns, and entry i is
// then the cell of row i in the address column.
//
// The texts live side by side in one buffer with an index of slices, so a
// list of a million addresses costs about the size of its file plus 16
// bytes an entry, instead of one allocation per address (and 8 bytes more
// a cell when it has columns). They stay in the bytes of their file, in the
// list's encoding, and become text one entry at a time where they are
// shown or sent.
class TAddressList {
public:
    qsizetype count() const { return qsizetype(m_slices.size()); }
    bool isEmpty() const { return m_slices.empty(); }

    // Entry i, 0 <= i < count(); the view is valid until the list changes.
    QByteArrayView view(qsizetype i) const
    {
        const Slice& s = m_slices[size_t(i)];
        return QByteArrayView(m_text.constData() + s.offset, qsizetype(s.size));
    }
    QByteArray at(qsizetype i) const { return view(i).toByteArray(); }
    // Entry i as text.
    QString text(qsizetype i) const { return textcodec::decodeAs(view(i), m_encoding); }

    // The names of the columns, empty for a list of bare addresses.
    const QStringList& columnNames() const { return m_columns; }
    // The index in columnNames() of the addresses' column, -1 without columns.
    int addressColumn() const { return m_addressColumn; }
    // A cell of row i, 0 <= i < count(); empty past the row's end.
    QByteArrayView cellView(qsizetype i, int column) const;
    QString cell(qsizetype i, int column) const { return textcodec::decodeAs(cellView(i, column), m_encoding); }
    // How the file with columns was written, which writeTo() keeps.
    const csv::Format& csvFormat() const { return m_format; }

    // The encoding of the entries' bytes: the address file's, UTF-8 for a
    // list not read from a file.
    textcodec::TextEncoding encoding() const { return m_encoding; }

    // Adds a copy of the entry's bytes, up to its first NUL. Bytes that are
    // not UTF-8 make the list Latin-1, so that no byte is lost. In a list
    // with columns the entry is a row with only its address.
    void append(QByteArrayView entry);
    // Removes every entry and releases the memory they held.
    void clear();

    // Orders the entries by less(QByteArrayView, QByteArrayView); rows move
    // with their addresses.
    template <class Less> void sort(Less less)
    {
        std::stable_sort(m_slices.begin(), m_slices.end(),
                         [&](const Slice& a, const Slice& b) { return less(viewOf(a), viewOf(b)); });
    }

    // Keeps the entries for which keep(entry) is true, asked in list order in
    // one pass; the views of the entries kept before stay valid meanwhile.
    template <class Keep> void keepIf(Keep keep)
    {
        auto kept = m_slices.begin();
        for (const Slice& slice : m_slices)
            if (keep(viewOf(slice)))
                *kept++ = slice;
        m_slices.erase(kept, m_slices.end());
    }

    // Replaces the list by the lines of an address file: a line ends at
    // CR LF, a lone CR or a lone LF, and its entry ends at its first NUL.
    // The list keeps the file's bytes as its buffer, and their encoding.
    void assignFileText(QByteArray text);
    // Replaces the list by the rows of a table read from a file with columns.
    void assignTable(csv::Table table);
    // Writes every entry followed by CR LF, in the list's encoding: a list
    // read from a file is written back byte for byte. A list with columns is
    // written as its file was: header, separator, quoting, line ends.
    void writeTo(fileio::SaveStream& out) const;

private:
    // An entry's bytes, and its row's cells when the list has columns.
    struct Slice {
        qsizetype offset;
        quint32 size;
        quint32 row;
    };
    void writeRowsTo(fileio::SaveStream& out) const;
    QByteArrayView viewOf(const Slice& s) const
    {
        return QByteArrayView(m_text.constData() + s.offset, qsizetype(s.size));
    }
    static qsizetype untilNul(QByteArrayView entry);

    QByteArray m_text;
    std::vector<Slice> m_slices;
    textcodec::TextEncoding m_encoding = textcodec::TextEncoding::Utf8;
    QStringList m_columns;
    int m_addressColumn = -1;
    std::vector<csv::Cell> m_cells; // row after row, m_columns.size() each
    csv::Format m_format;
};
