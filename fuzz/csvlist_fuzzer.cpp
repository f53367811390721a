// Any bytes as a list file with columns: the reader either refuses them
// with an AppError or gives a table whose every row has the header's cells;
// that table written back and read again is the same table.
#include "lists/csvreader.h"
#include "platform/error.h"

#include <cstdint>
#include <cstdlib>

namespace {

QList<QByteArray> cellsOf(const csv::Table& table)
{
    QList<QByteArray> cells;
    for (const csv::Cell& c : table.cells)
        cells.append(table.text.mid(c.offset, c.size));
    return cells;
}

QByteArray written(const csv::Table& table)
{
    QByteArray out;
    if (table.format.byteOrderMark)
        out.append("\xEF\xBB\xBF");
    const qsizetype columns = table.columns.size();
    const QList<QByteArray> cells = cellsOf(table);
    for (qsizetype c = 0; c < columns; ++c) {
        if (c > 0)
            out.append(table.format.separator);
        csv::appendCell(out, QByteArrayView(textcodec::encodeText(table.columns[c], table.format.encoding)),
                        table.format, csv::Place::Header);
    }
    for (qsizetype i = 0; i < cells.size(); ++i) {
        out.append(i % columns == 0 ? csv::lineEndBytes(table.format.lineEnd)
                                    : QByteArrayView(&table.format.separator, 1));
        csv::appendCell(out, QByteArrayView(cells[i]), table.format, csv::rowPlace(columns));
    }
    out.append(csv::lineEndBytes(table.format.lineEnd));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    csv::Table table;
    try {
        table = csv::readTable(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), "fuzz.csv");
    } catch (const AppError&) {
        return 0;
    }
    const qsizetype columns = table.columns.size();
    if (columns == 0 || table.cells.size() % size_t(columns) != 0 || table.addressColumn < 0
        || table.addressColumn >= columns)
        std::abort();
    for (const csv::Cell& c : table.cells)
        if (qsizetype(c.offset) + qsizetype(c.size) > table.text.size())
            std::abort();
    // A first name that begins with the bytes of a byte order mark reads back
    // as one once the empty lines before the header are gone.
    if (textcodec::encodeText(table.columns[0], table.format.encoding).startsWith("\xEF\xBB\xBF"))
        return 0;
    const QByteArray again = written(table);
    const csv::Table reread = csv::readTable(again, "again.csv");
    // The names are compared as bytes: rows left out may have held the only
    // bytes that were not UTF-8, and the same bytes then read as UTF-8.
    QList<QByteArray> names, namesAgain;
    for (const QString& name : table.columns)
        names.append(textcodec::encodeText(name, table.format.encoding));
    for (const QString& name : reread.columns)
        namesAgain.append(textcodec::encodeText(name, reread.format.encoding));
    if (namesAgain != names || cellsOf(reread) != cellsOf(table))
        std::abort();
    return 0;
}
