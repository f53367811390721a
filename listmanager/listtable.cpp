/*
 * Turns a list file into a table of text cells and back into bytes, and changes the table's
 * columns. An address file becomes rows of one cell with no column names, while a file with
 * columns is copied cell by cell along with its format. Writing chooses between the two forms by
 * whether the table has column names, so a list that gains a column is from then on written as a
 * file with columns.
 */
#include "listmanager/listtable.h"

#include "lists/addresslist.h"
#include "lists/listfile.h"
#include "lists/listlines.h"
#include "platform/fileio.h"

namespace listmanager {

// A row too short to reach the address column yields an empty string, so the result keeps one
// entry for each row and the positions match.
QStringList ListTable::addresses() const
{
    QStringList result;
    result.reserve(rows.size());
    for (const QStringList& row : rows)
        result.append(row.value(addressColumn));
    return result;
}

ListTable tableOfAddresses(const QStringList& addresses)
{
    ListTable table;
    table.rows.reserve(addresses.size());
    for (const QString& address : addresses)
        table.rows.append(QStringList{address});
    return table;
}

// note is set only for a file with columns; for an address file it stays as the caller passed it.
ListTable readTable(const QString& path, QString& note)
{
    QByteArray bytes = fileio::readFile(path, fileio::kMaxListFileSize);
    if (!lists::hasColumns(path, bytes)) {
        const textcodec::DecodedText text = textcodec::decodeText(bytes);
        ListTable table = tableOfAddresses(lists::linesOfFile(text.text));
        table.encoding = text.encoding;
        return table;
    }
    TAddressList list;
    note = lists::readListBytes(std::move(bytes), path, list);
    ListTable table;
    table.columns = list.columnNames();
    table.addressColumn = list.addressColumn();
    table.format = list.csvFormat();
    // Kept outside the format too, because fileBytes encodes both kinds of file by this field.
    table.encoding = list.csvFormat().encoding;
    table.rows.reserve(list.count());
    for (qsizetype i = 0; i < list.count(); ++i) {
        QStringList row;
        row.reserve(table.columns.size());
        for (int c = 0; c < table.columns.size(); ++c)
            row.append(list.cell(i, c));
        table.rows.append(row);
    }
    return table;
}

namespace {

// Separators go between cells only, so three cells get two; line ends are left to the caller.
void appendRow(QString& text, const QStringList& cells, const csv::Format& format, csv::Place place)
{
    for (qsizetype c = 0; c < cells.size(); ++c) {
        if (c > 0)
            text.append(QLatin1Char(format.separator));
        csv::appendCell(text, QStringView(cells[c]), format, place);
    }
}

} // namespace

QByteArray fileBytes(const ListTable& table)
{
    if (!table.hasColumns())
        return textcodec::encodeText(lists::fileOfLines(table.addresses()), table.encoding);
    // A table that began as an address file has no format, so its added columns are written in the
    // default one.
    const csv::Format format = table.format.value_or(csv::Format{});
    const QString lineEnd = QString::fromLatin1(csv::lineEndBytes(format.lineEnd));
    QString text;
    appendRow(text, table.columns, format, csv::Place::Header);
    for (const QStringList& row : table.rows) {
        // The line end comes before each row, so a header and two rows hold two, and a third
        // follows only if the format asks for it.
        text.append(lineEnd);
        appendRow(text, row, format, csv::rowPlace(table.columns.size()));
    }
    if (format.finalLineEnd)
        text.append(lineEnd);
    QByteArray bytes = textcodec::encodeText(text, table.encoding);
    // The mark is UTF-8's own, so it must not precede text that goes out in another encoding.
    if (format.byteOrderMark && textcodec::encodingFor(text, table.encoding) == textcodec::TextEncoding::Utf8)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

void addColumn(ListTable& table, const QString& name)
{
    // Rows of an address file already hold one cell; naming it first keeps cells and names in
    // step, so a row {a} ends as {a, ""}.
    if (!table.hasColumns()) {
        table.columns = QStringList{QStringLiteral("email")};
        table.addressColumn = 0;
    }
    table.columns.append(name);
    for (QStringList& row : table.rows)
        row.append(QString());
}

void removeColumn(ListTable& table, int column)
{
    if (!table.hasColumns() || column == table.addressColumn || column < 0 || column >= table.columns.size())
        return;
    table.columns.removeAt(column);
    for (QStringList& row : table.rows)
        row.removeAt(column);
    // Keeps the index on the same addresses: with them in column 2, removing column 0 makes it 1,
    // while removing column 3 leaves it at 2.
    if (table.addressColumn > column)
        --table.addressColumn;
}

} // namespace listmanager
