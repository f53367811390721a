#include "listmanager/entryrules.h"

#include <algorithm>

namespace listmanager {

qsizetype findTyped(const QStringList& entries, const QString& typed)
{
    const QString prefix = typed.left(255);
    const qsizetype count = entries.size();
    for (qsizetype step = 1; step <= count; ++step) {
        const qsizetype i = step % count;
        if (entries[i].startsWith(prefix, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

namespace {

bool hasBlank(const QString& text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

} // namespace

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
        const QString warning = QLatin1String("Warning: Rec ") + QString::number(i) +
                                QLatin1String(" -> ") + entry +
                                QLatin1String(" is not a valid email address.");
        const bool hits[] = {entry.size() < 4, !entry.contains(QLatin1Char('.')),
                             !entry.contains(QLatin1Char('@')), hasBlank(entry)};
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

QStringList EntryOrder::sorted(QStringList entries) const
{
    std::stable_sort(entries.begin(), entries.end(),
                     [this](const QString& a, const QString& b) { return less(a, b); });
    return entries;
}

QStringList EntryOrder::sortedWithoutDuplicates(const QStringList& entries) const
{
    QStringList result = sorted(entries);
    const auto end = std::unique(result.begin(), result.end(),
                                 [this](const QString& a, const QString& b) { return equal(a, b); });
    result.erase(end, result.end());
    return result;
}

qsizetype EntryOrder::insertPosition(const QStringList& sortedEntries, const QString& entry) const
{
    const auto at = std::upper_bound(sortedEntries.begin(), sortedEntries.end(), entry,
                                     [this](const QString& a, const QString& b) { return less(a, b); });
    return at - sortedEntries.begin();
}

} // namespace listmanager
