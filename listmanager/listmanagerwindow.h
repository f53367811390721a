#pragma once

#include "listmanager/entryrules.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QToolBar;
class QToolButton;

// The list manager: a window of its own for editing an address file by hand
// (find, add, delete, sort, check, remove duplicates) and for looking at the
// log. It keeps its own list and never touches the main window's.
class ListManagerWindow : public QWidget {
    Q_OBJECT

public:
    explicit ListManagerWindow(QWidget* parent = nullptr);

    // The command handlers; the buttons run them through the error guard.
    void Edit1Change();           // find as you type
    void ToolbarButton971Click(); // Open List
    void ToolbarButton972Click(); // Save List
    void ToolbarButton973Click(); // Close
    void ToolbarButton974Click(); // Delete
    void ToolbarButton975Click(); // Add
    void ToolbarButton976Click(); // Sort
    void ToolbarButton977Click(); // Test
    void ToolbarButton978Click(); // Dupes
    void ToolbarButton979Click(); // View Log

    // The entries of the list, in the order shown.
    QStringList entries() const;
    bool sortedMode() const { return m_sorted; }

private:
    QToolButton* addButton(QToolBar* bar, const char* name, const QString& caption,
                           const QIcon& icon, void (ListManagerWindow::*handler)());
    void setEntries(const QStringList& entries);
    void updateCount();

    QStackedWidget* m_lists;
    QListWidget* ListBox1;
    QListWidget* ListBox2;
    QLineEdit* Edit1;
    QLabel* Label1;
    QToolButton* ToolbarButton979;

    listmanager::EntryOrder m_order;
    bool m_sorted = false;
    QString m_lastOpened; // the file last chosen in Open List, proposed by Save List
};
