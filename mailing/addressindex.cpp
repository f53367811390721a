#include "mailing/addressindex.h"

#include <QHashFunctions>

quint32 AddressIndex::hashOf(QByteArrayView text)
{
    return quint32(qHash(text, size_t(0x5be0cd19)));
}

size_t AddressIndex::slotOf(QByteArrayView text, quint32 hash) const
{
    // The table is a power of two in size and never more than half full.
    const size_t mask = m_slots.size() - 1;
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const quint32 taken = m_slots[slot];
        if (taken == 0)
            return slot;
        const qsizetype index = qsizetype(taken) - 1;
        if (m_hashes[size_t(index)] == hash && at(index) == text)
            return slot;
    }
}

qsizetype AddressIndex::indexOf(QByteArrayView text) const
{
    if (m_slots.empty())
        return -1;
    return qsizetype(m_slots[slotOf(text, hashOf(text))]) - 1;
}

qsizetype AddressIndex::insert(QByteArrayView text)
{
    if ((m_hashes.size() + 1) * 2 > m_slots.size())
        grow();
    const quint32 hash = hashOf(text);
    const size_t slot = slotOf(text, hash);
    if (m_slots[slot] != 0)
        return qsizetype(m_slots[slot]) - 1;
    m_starts.push_back(m_bytes.size());
    m_hashes.push_back(hash);
    m_bytes.append(text);
    m_slots[slot] = quint32(m_hashes.size());
    return size() - 1;
}

void AddressIndex::reserve(qsizetype count, qsizetype bytes)
{
    m_bytes.reserve(bytes);
    m_starts.reserve(size_t(count));
    m_hashes.reserve(size_t(count));
    size_t table = 16;
    while (table < size_t(count) * 2)
        table *= 2;
    if (table > m_slots.size())
        rehash(table);
}

void AddressIndex::grow()
{
    rehash(std::max<size_t>(16, m_slots.size() * 2));
}

void AddressIndex::rehash(size_t size)
{
    std::vector<quint32> table(size, 0);
    const size_t mask = table.size() - 1;
    for (quint32 number = 1; number <= quint32(m_hashes.size()); ++number) {
        size_t slot = m_hashes[number - 1] & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = number;
    }
    m_slots = std::move(table);
}
