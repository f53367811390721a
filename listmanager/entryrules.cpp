/*
 * Decides what the list manager's commands do with an entry, on plain strings and without touching
 * a window. The two searches share one walk over the list and one prefix test; adding runs
 * newEntry() first and checkNewEntry() on its result. One collator serves sorting, duplicate
 * removal and insertion, so the three agree on which entries are equal.
 */
#include "listmanager/entryrules.h"

#include <algorithm>

namespace listmanager {

namespace {

// The first of count entries, from the second on and round to the first,
// that matches.
template <class Matches> qsizetype firstFromTheSecond(qsizetype count, Matches matches)
{
    // With three entries the steps 1, 2, 3 give the indexes 1, 2, 0; an empty list never reaches
    // the modulo.
    for (qsizetype step = 1; step <= count; ++step) {
        const qsizetype i = step % count;
        if (matches(i))
            return i;
    }
    return -1;
}

auto beginsWith(const QString& typed)
{
    // An empty text is a prefix of everything, so it selects the second entry, or the only one.
    return [prefix = typed.left(255)](const QString& text) { return text.startsWith(prefix, Qt::CaseInsensitive); };
}

bool hasBlank(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

} // namespace

qsizetype findTyped(const QStringList& entries, const QString& typed)
{
    const auto begins = beginsWith(typed);
    return firstFromTheSecond(entries.size(), [&](qsizetype i) { return begins(entries[i]); });
}

CellPosition findTypedCell(const QList<QStringList>& rows, const QString& typed)
{
    const auto begins = beginsWith(typed);
    const qsizetype row = firstFromTheSecond(
        rows.size(), [&](qsizetype i) { return std::any_of(rows[i].begin(), rows[i].end(), begins); });
    if (row < 0)
        return {};
    return {row, std::find_if(rows[row].begin(), rows[row].end(), begins) - rows[row].begin()};
}

QString newEntry(const QString& typed)
{
    return typed.trimmed();
}

AddCheck checkNewEntry(const QString& entry)
{
    const qsizetype at = entry.indexOf(QLatin1Char('@'));
    const qsizetype dot = entry.indexOf(QLatin1Char('.'));
    if (at < 0)
        return AddCheck::MissingAt;
    if (dot < 0)
        return AddCheck::MissingDot;
    if (hasBlank(entry))
        return AddCheck::HasBlank;
    return at == 0 || dot == 0 ? AddCheck::Refused : AddCheck::Accepted;
}

QStringList testWarnings(const QStringList& entries)
{
    QStringList warnings;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString& entry = entries[i];
        const QString warning = QLatin1String("Warning: Rec ") + QString::number(i) + QLatin1String(" -> ") + entry
            + QLatin1String(" is not a valid email address.");
        // The text "a b" hits all four: three characters, no dot, no at sign, a blank.
        const bool hits[] = {entry.size() < 4, !entry.contains(QLatin1Char('.')), !entry.contains(QLatin1Char('@')),
                             hasBlank(entry)};
        for (bool hit : hits)
            if (hit)
                warnings.append(warning);
    }
    return warnings;
}

EntryOrder::EntryOrder()
{
    m_collator.setCaseSensitivity(Qt::CaseInsensitive);
}

qsizetype EntryOrder::insertPosition(const QStringList& sortedEntries, const QString& entry) const
{
    // The binary search needs a list already sorted by this same less().
    const auto at = std::upper_bound(sortedEntries.begin(), sortedEntries.end(), entry,
                                     [this](const QString& a, const QString& b) { return less(a, b); });
    return at - sortedEntries.begin();
}

} // namespace listmanager
