#pragma once

#include "listmanager/listtable.h"

#include <QAbstractTableModel>

// The list manager's table view of its list: a row a recipient, a column a
// column of the file (one, "Address", for an address file); cells edit in place.
class ListTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    using QAbstractTableModel::QAbstractTableModel;

    const listmanager::ListTable& table() const { return m_table; }
    void setTable(listmanager::ListTable table);

    void insertEntry(int row, QStringList cells);
    void removeEntry(int row);
    void addColumn(const QString& name);
    void removeColumnAt(int column);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    listmanager::ListTable m_table;
};
