#pragma once

#include "lists/addresslist.h"

#include <QStringList>

// The cells of row index of a list with columns, in the header's order, for
// the merge fields; empty for a list of bare addresses.
inline QStringList rowCells(const TAddressList& list, qsizetype index)
{
    QStringList cells;
    const int columns = int(list.columnNames().size());
    cells.reserve(columns);
    for (int column = 0; column < columns; ++column)
        cells.append(list.cell(index, column));
    return cells;
}
