#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

// Distinct byte strings, numbered from 0 in the order they first came, for
// a list's worth of addresses: their bytes side by side in one buffer, an
// offset and a hash each, and an open-addressed table of their numbers;
// about the strings' size and 20 bytes each, where a set of strings takes
// an allocation and a node for every one.
class AddressIndex {
public:
    qsizetype size() const { return qsizetype(m_hashes.size()); }
    bool isEmpty() const { return m_hashes.empty(); }

    // Room for count strings of bytes bytes in all, made once.
    void reserve(qsizetype count, qsizetype bytes);
    // The number of text, added when it is new.
    qsizetype insert(QByteArrayView text);
    // The number of text, -1 when it is not in the index.
    qsizetype indexOf(QByteArrayView text) const;
    QByteArrayView at(qsizetype index) const
    {
        const qsizetype start = m_starts[size_t(index)];
        const qsizetype end = size_t(index) + 1 < m_starts.size() ? m_starts[size_t(index) + 1] : m_bytes.size();
        return QByteArrayView(m_bytes.constData() + start, end - start);
    }

private:
    static quint32 hashOf(QByteArrayView text);
    // The slot that holds text's number, or the free slot where it would go.
    size_t slotOf(QByteArrayView text, quint32 hash) const;
    void grow();
    void rehash(size_t size);

    QByteArray m_bytes;
    std::vector<qsizetype> m_starts;
    std::vector<quint32> m_hashes;
    std::vector<quint32> m_slots; // a number + 1; 0 is free
};
