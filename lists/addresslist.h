#pragma once

#include "platform/textcodec.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <vector>

namespace fileio {
class SaveStream;
}

// The recipients: an ordered list of texts, indexed from 0, each ending at
// its first NUL byte; entries may be empty and may repeat.
//
// The texts live side by side in one buffer with an index of slices, so a
// list of a million addresses costs about the size of its file plus 16
// bytes an entry, instead of one allocation per address. They stay in the
// bytes of their file, in the list's encoding, and become text one entry
// at a time where they are shown or sent.
class TAddressList {
public:

    qsizetype count() const { return qsizetype(m_slices.size()); }
    bool isEmpty() const { return m_slices.empty(); }

    // Entry i, 0 <= i < count(); the view is valid until the list changes.
    QByteArrayView view(qsizetype i) const
    {
        const Slice& s = m_slices[size_t(i)];
        return QByteArrayView(m_text.constData() + s.offset, s.size);
    }
    QByteArray at(qsizetype i) const { return view(i).toByteArray(); }
    // Entry i as text.
    QString text(qsizetype i) const { return textcodec::decodeAs(view(i), m_encoding); }

    // The encoding of the entries' bytes: the address file's, UTF-8 for a
    // list not read from a file.
    textcodec::TextEncoding encoding() const { return m_encoding; }

    // Adds a copy of the entry's bytes, up to its first NUL. Bytes that are
    // not UTF-8 make the list Latin-1, so that no byte is lost.
    void append(QByteArrayView entry);
    // Removes every entry and releases the memory they held.
    void clear();

    // Orders the entries by less(QByteArrayView, QByteArrayView).
    template <class Less>
    void sort(Less less)
    {
        std::stable_sort(m_slices.begin(), m_slices.end(), [&](const Slice& a, const Slice& b) {
            return less(viewOf(a), viewOf(b));
        });
    }

    // Keeps the entries for which keep(entry) is true, asked in list order in
    // one pass; the views of the entries kept before stay valid meanwhile.
    template <class Keep>
    void keepIf(Keep keep)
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
    // Writes every entry followed by CR LF, in the list's encoding: a list
    // read from a file is written back byte for byte.
    void writeTo(fileio::SaveStream& out) const;

private:
    struct Slice {
        qsizetype offset;
        qsizetype size;
    };
    QByteArrayView viewOf(const Slice& s) const
    {
        return QByteArrayView(m_text.constData() + s.offset, s.size);
    }
    static qsizetype untilNul(QByteArrayView entry);

    QByteArray m_text;
    std::vector<Slice> m_slices;
    textcodec::TextEncoding m_encoding = textcodec::TextEncoding::Utf8;
};
