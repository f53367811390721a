#include "lists/listfile.h"

#include "lists/addresslist.h"
#include "lists/csvreader.h"
#include "platform/fileio.h"

#include <QStringList>

namespace lists {
namespace {

bool endsWith(const QString& path, const char* ext)
{
    return path.endsWith(QLatin1String(ext), Qt::CaseInsensitive);
}

QString oddRowsNote(const csv::Table& table, const QString& path)
{
    QStringList named;
    for (const csv::OddRow& row : table.oddRows)
        named.append(QStringLiteral("line %1 (%2 cells)").arg(row.line).arg(row.cells));
    if (table.oddRowCount > table.oddRows.size())
        named.append(QStringLiteral("…"));
    return QStringLiteral("Left out %1 rows of %2 that do not have the header's %3 cells: %4")
        .arg(table.oddRowCount)
        .arg(path)
        .arg(table.columns.size())
        .arg(named.join(QStringLiteral(", ")));
}

} // namespace

QString withColumnFiles(const QString& addressFilter)
{
    return addressFilter + QStringLiteral("|Lists with columns (*.csv, *.tsv)|*.CSV;*.TSV");
}

bool hasColumns(const QString& path, QByteArrayView bytes)
{
    if (endsWith(path, ".ema"))
        return false;
    if (endsWith(path, ".csv") || endsWith(path, ".tsv"))
        return true;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes = bytes.sliced(3);
    if (bytes.startsWith('"'))
        return true;
    for (char c : bytes) {
        if (c == '\r' || c == '\n')
            return false;
        if (c == ',' || c == ';' || c == '\t')
            return true;
    }
    return false;
}

QString readListFile(const QString& path, TAddressList& list)
{
    return readListBytes(fileio::readFile(path, fileio::kMaxListFileSize), path, list);
}

QString readListBytes(QByteArray bytes, const QString& path, TAddressList& list)
{
    if (!hasColumns(path, bytes)) {
        list.assignFileText(std::move(bytes));
        return {};
    }
    csv::Table table = csv::readTable(std::move(bytes), path);
    QString note = table.oddRowCount > 0 ? oddRowsNote(table, path) : QString();
    list.assignTable(std::move(table));
    return note;
}

} // namespace lists
