/*
 * Presents a ListTable to Qt's views and carries their edits back into it. Changes of a single row
 * are announced as such, so views can keep their place in the other rows, while a new table or a
 * change of columns resets the model and invalidates every index a view held.
 */
#include "listmanager/listtablemodel.h"

void ListTableModel::setTable(listmanager::ListTable table)
{
    beginResetModel();
    m_table = std::move(table);
    endResetModel();
}

// row may run from 0 to the row count, which appends; the first and last new row are the same,
// hence row twice.
void ListTableModel::insertEntry(int row, QStringList cells)
{
    beginInsertRows({}, row, row);
    m_table.rows.insert(row, std::move(cells));
    endInsertRows();
}

void ListTableModel::removeEntry(int row)
{
    beginRemoveRows({}, row, row);
    m_table.rows.removeAt(row);
    endRemoveRows();
}

void ListTableModel::addColumn(const QString& name)
{
    // An address file gains two columns' headers at once; a reset is simplest.
    beginResetModel();
    listmanager::addColumn(m_table, name);
    endResetModel();
}

void ListTableModel::removeColumnAt(int column)
{
    beginResetModel();
    listmanager::removeColumn(m_table, column);
    endResetModel();
}

int ListTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so a valid parent, being a cell, has no children.
    return parent.isValid() ? 0 : int(m_table.rows.size());
}

int ListTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_table.columnCount());
}

QVariant ListTableModel::data(const QModelIndex& index, int role) const
{
    // EditRole gets the text as well, so that an editor opens with the cell's current content.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_table.rows[index.row()].value(index.column());
}

bool ListTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    QStringList& row = m_table.rows[index.row()];
    // Pads a short row up to the edited cell: with one cell and an edit in column 2, two empty
    // cells are added before the text is stored.
    while (row.size() <= index.column())
        row.append(QString());
    row[index.column()] = value.toString();
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

Qt::ItemFlags ListTableModel::flags(const QModelIndex& index) const
{
    return QAbstractTableModel::flags(index) | Qt::ItemIsEditable;
}

QVariant ListTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    // Sections count from 0, so the first row is labelled 1.
    if (orientation == Qt::Vertical)
        return section + 1;
    return m_table.hasColumns() ? m_table.columns.value(section) : QStringLiteral("Address");
}
