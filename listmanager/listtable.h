#pragma once

#include "lists/csvformat.h"
#include "platform/textcodec.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The list manager's list as texts a person edits: rows of cells under
// named columns, or, for an address file, one address a row.
namespace listmanager {

struct ListTable {
    QStringList columns;               // empty for an address file: one column of addresses
    int addressColumn = 0;             // the column Add, Sort, Dupes, Test and the suppression use
    QList<QStringList> rows;           // each with a cell for every column (one without columns)
    std::optional<csv::Format> format; // how a file with columns is written back
    textcodec::TextEncoding encoding = textcodec::TextEncoding::Utf8; // an address file's

    bool hasColumns() const { return !columns.isEmpty(); }
    qsizetype columnCount() const { return hasColumns() ? columns.size() : 1; }
    QStringList addresses() const;
    bool operator==(const ListTable&) const = default;
};

// A list of bare addresses.
ListTable tableOfAddresses(const QStringList& addresses);

// The table of a list file, an address file read as it always was; note
// gets what the user should know of rows left out. AppError when the file
// cannot be read as a list.
ListTable readTable(const QString& path, QString& note);

// The bytes of the file: an address file's lines with CR LF, or the header
// and rows of a file with columns in its format, each in the encoding it was
// read in while the text fits it, else in UTF-8.
QByteArray fileBytes(const ListTable& table);

// Adds a column after the others, its cells empty; an address file becomes
// one with columns, its addresses under "email".
void addColumn(ListTable& table, const QString& name);
// Removes a column other than the addresses'.
void removeColumn(ListTable& table, int column);

} // namespace listmanager
