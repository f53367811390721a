#pragma once

#include <QCollator>
#include <QString>
#include <QStringList>
#include <QStringView>

// The rules of the list manager's commands, on the entries as plain texts.
namespace listmanager {

// The entry that find as you type selects: the first entry, from the second
// on, that begins with the typed text without regard to letter case; the
// first entry only when no later one does. -1 when no entry begins with it.
qsizetype findTyped(const QStringList& entries, const QString& typed);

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
    QStringList sorted(QStringList entries) const;
    // Sorted, and of entries that compare equal only the first in list order.
    QStringList sortedWithoutDuplicates(const QStringList& entries) const;
    // Where a new entry goes in a sorted list: after the entries equal to it.
    qsizetype insertPosition(const QStringList& sortedEntries, const QString& entry) const;

private:
    QCollator m_collator;
};

} // namespace listmanager
