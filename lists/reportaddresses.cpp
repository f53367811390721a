#include "lists/reportaddresses.h"

#include "lists/csvreader.h"
#include "lists/suppression.h"
#include "platform/addrspec.h"
#include "platform/error.h"
#include "platform/fileio.h"
#include "platform/textcodec.h"

namespace reportaddresses {

namespace {

// A cell as the report wrote it: a cell a spreadsheet would take for a
// formula (=, +, -, @, a tab or CR first) was led by a quote; it is taken off.
QString reportCell(const csv::Table& table, size_t index)
{
    const csv::Cell& cell = table.cells[index];
    QString text = textcodec::decodeAs(QByteArrayView(table.text.constData() + cell.offset, cell.size),
                                       table.format.encoding);
    if (text.size() > 1 && text.front() == QLatin1Char('\'') && QStringLiteral("=+-@\t\r").contains(text[1]))
        text.remove(0, 1);
    return text.trimmed();
}

} // namespace

std::optional<QSet<QString>> parseOutcomes(const QString& choice, QString* error)
{
    QSet<QString> outcomes;
    for (const QString& part : choice.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed().toLower();
        if (name == QLatin1String("failed")) {
            outcomes.insert(QStringLiteral("refused"));
        } else if (kOutcomes.contains(name)) {
            outcomes.insert(name);
        } else {
            if (error != nullptr)
                *error = QStringLiteral("unknown outcome '%1': choose from failed, sent, deferred, skipped, unknown")
                             .arg(part.trimmed());
            return std::nullopt;
        }
    }
    if (outcomes.isEmpty()) {
        if (error != nullptr)
            *error = QStringLiteral("no outcome given: choose from failed, sent, deferred, skipped, unknown");
        return std::nullopt;
    }
    return outcomes;
}

Selection select(QByteArray csv, const QSet<QString>& outcomes, const QString& fileName)
{
    csv::Table table;
    try {
        table = csv::readTable(std::move(csv), fileName);
    } catch (const AppError& error) {
        throw AppError(QStringLiteral("Not a send report: %1 (%2)").arg(fileName, error.text()));
    }
    const int addressColumn = int(table.columns.indexOf(QStringLiteral("address")));
    const int outcomeColumn = int(table.columns.indexOf(QStringLiteral("outcome")));
    if (addressColumn < 0 || outcomeColumn < 0)
        throw AppError(QStringLiteral("Not a send report: %1").arg(fileName));
    Selection selection;
    const size_t columns = size_t(table.columns.size());
    QSet<QString> seen;
    for (size_t row = 0; row + columns <= table.cells.size(); row += columns) {
        ++selection.rows;
        const QString address = reportCell(table, row + size_t(addressColumn));
        if (!outcomes.contains(reportCell(table, row + size_t(outcomeColumn))) || !addrspec::isAddrSpec(address))
            continue;
        const QString key = Suppression::key(address);
        if (!seen.contains(key)) {
            seen.insert(key);
            selection.addresses.append(address);
        }
    }
    return selection;
}

Selection selectFromFile(const QString& path, const QSet<QString>& outcomes)
{
    return select(fileio::readFile(path, fileio::kMaxListFileSize), outcomes, path);
}

} // namespace reportaddresses
