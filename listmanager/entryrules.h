#pragma once

#include <QCollator>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <algorithm>

// The rules of the list manager's commands, on the entries as plain texts.
namespace listmanager {

// The entry that find as you type selects: the first entry, from the second
// on, that begins with the typed text without regard to letter case; the
// first entry only when no later one does. -1 when no entry begins with it.
qsizetype findTyped(const QStringList& entries, const QString& typed);

// The same over rows of cells, where any cell of a row may begin with the
// typed text: the row, and its first cell that does. {-1, -1} for none.
struct CellPosition {
    qsizetype row = -1;
    qsizetype column = -1;
};
CellPosition findTypedCell(const QList<QStringList>& rows, const QString& typed);

// The typed text as Add takes it: without the blanks around it.
QString newEntry(const QString& typed);

enum class AddCheck {
    MissingAt,  // no "@": the user is told
    MissingDot, // no ".": the user is told
    HasBlank,   // a blank inside: the user is told
    Refused,    // "@" or "." comes first: refused without a word
    Accepted,
};
// Checks an entry as newEntry() gives it.
AddCheck checkNewEntry(const QString& entry);

// The warning of each check that hits, entry by entry: too short, no ".",
// no "@", a blank anywhere. An entry can thus stand there up to four times.
QStringList testWarnings(const QStringList& entries);

// Alphabetical order ignoring letter case, as the user's locale sorts.
class EntryOrder {
public:
    EntryOrder();

    bool less(const QString& a, const QString& b) const { return m_collator.compare(a, b) < 0; }
    bool equal(const QString& a, const QString& b) const { return m_collator.compare(a, b) == 0; }

    // Entries that compare equal keep their order.
    QStringList sorted(QStringList entries) const { return sortedBy(std::move(entries), same); }
    // Sorted, and of entries that compare equal only the first in list order.
    QStringList sortedWithoutDuplicates(const QStringList& entries) const
    {
        return withoutDuplicatesBy(sorted(entries), same);
    }
    // The same for rows, by their cells in one column.
    QList<QStringList> sortedRows(QList<QStringList> rows, qsizetype column) const
    {
        return sortedBy(std::move(rows), CellIn{column});
    }
    QList<QStringList> sortedRowsWithoutDuplicates(const QList<QStringList>& rows, qsizetype column) const
    {
        return withoutDuplicatesBy(sortedRows(rows, column), CellIn{column});
    }
    // Where a new entry goes in a sorted list: after the entries equal to it.
    qsizetype insertPosition(const QStringList& sortedEntries, const QString& entry) const;

private:
    static const QString& same(const QString& entry) { return entry; }
    struct CellIn {
        qsizetype column;
        QString operator()(const QStringList& row) const { return row.value(column); }
    };
    template <class T, class Key> QList<T> sortedBy(QList<T> items, Key key) const
    {
        std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) { return less(key(a), key(b)); });
        return items;
    }
    template <class T, class Key> QList<T> withoutDuplicatesBy(QList<T> sortedItems, Key key) const
    {
        const auto end = std::unique(sortedItems.begin(), sortedItems.end(),
                                     [&](const T& a, const T& b) { return equal(key(a), key(b)); });
        sortedItems.erase(end, sortedItems.end());
        return sortedItems;
    }

    QCollator m_collator;
};

} // namespace listmanager
