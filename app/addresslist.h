#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <algorithm>
#include <vector>

namespace fileio {
class SaveStream;
}

// The recipients: an ordered list of 8-bit texts, indexed from 0, each
// ending at its first NUL byte; entries may be empty and may repeat.
//
// The texts live side by side in one buffer with an index of slices, so a
// list of a million addresses costs about the size of its file plus 16
// bytes an entry, instead of one allocation per address.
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

    // Adds a copy of the entry's text, up to its first NUL.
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
        for (auto it = m_slices.begin(); it != m_slices.end(); ++it)
            if (keep(viewOf(*it)))
                *kept++ = *it;
        m_slices.erase(kept, m_slices.end());
    }

    // Replaces the list by the lines of an address file: a line ends at
    // CR LF, a lone CR or a lone LF, and its entry ends at its first NUL.
    // The list keeps the text as its buffer.
    void assignFileText(QByteArray text);
    // Writes every entry followed by CR LF.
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
};
