#pragma once

#include "listmanager/entryrules.h"
#include "listmanager/listtable.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QCloseEvent;
class QMenu;
class SuppressedWindow;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QTableView;
class ListTableModel;
class QToolBar;
class QToolButton;

// The list manager: a window of its own for editing an address file or a
// list with columns by hand (a table: cells edited in place, find in every
// cell, add, delete, sort, check, remove duplicates, add and remove columns)
// and for looking at the log. It keeps its own list and never touches the
// main window's. It also shows and edits the suppression file (the
// addresses that asked to leave).
class ListManagerWindow : public QWidget {
    Q_OBJECT
    friend struct FormNames; // the table of form names reads the controls

public:
    explicit ListManagerWindow(QWidget* parent = nullptr);

    // The command handlers; the buttons run them through the error guard.
    void onFindTyped(); // each change of the search text
    void onOpenList();
    void onSaveList();
    void onCloseWindow();
    void onDeleteEntry();
    void onAddEntry();
    void onSortList();
    void onTestList();
    void onRemoveDuplicates();
    // A column named by the find edit's text, after the others.
    void onAddColumn();
    // The column of the current cell, unless it holds the addresses.
    void onRemoveColumn();
    void onViewLog(); // shows or hides the log
    // "Remove Unsubscribed": the addresses of the unsubscribe requests leave the list.
    void onRemoveUnsubscribed();
    // "Suppressed": the suppression file's entries in a window of their own.
    void onShowSuppressed();
    // "From Report": the addresses of a send report with the outcomes
    // chosen in the button's menu become the list, as a new one.
    void onListFromReport();
    // "Preview": asks for the message of the selected address, as the main
    // window's list and message make it.
    void onPreview();

    // The UNSUBSCRIBE requests of the mailbox, already kept in the
    // suppression file; nothing when no mailbox was chosen. Set by the
    // program, which reads the mailbox.
    void setUnsubscribeRequests(std::function<std::optional<QStringList>()> requests)
    {
        m_unsubscribeRequests = std::move(requests);
    }

    // The addresses of the list, in the order shown.
    QStringList entries() const;
    // The whole list as shown.
    const listmanager::ListTable& table() const;
    bool sortedMode() const { return m_sorted; }
    // The entries differ from those last opened or saved (none at start).
    bool hasUnsavedChanges() const;

signals:
    // The preview of the message to address; the main window, which holds
    // the message, shows it.
    void previewRequested(const QString& address);

protected:
    // Asks before unsaved changes are thrown away.
    void closeEvent(QCloseEvent* event) override;

private:
    QToolButton* makeButton(QToolBar* bar, const char* name, const QString& caption, const QIcon& icon,
                            void (ListManagerWindow::*handler)());
    // Shows the table, sorted in sorted mode.
    void showTable(listmanager::ListTable table);
    void setRows(QList<QStringList> rows);
    void updateCount();
    // The list now matches the file at path.
    void markSaved(const QString& path);
    // Asks "Save changes to FILE?" when there are unsaved changes and saves
    // on Yes. False when the user cancels, the save included.
    bool mayDiscardChanges();

    std::function<std::optional<QStringList>()> m_unsubscribeRequests;
    QStackedWidget* m_lists;
    QTableView* m_addressesList;
    ListTableModel* m_model;
    QListWidget* m_logList; // in m_addressesList's place while the log is shown
    QLineEdit* m_findEdit;
    QLabel* m_countLabel;
    QToolButton* m_addButton;
    QToolButton* m_deleteButton;
    QToolButton* m_sortButton;
    QToolButton* m_dupesButton;
    QToolButton* m_testButton;
    QToolButton* m_addColumnButton;
    QToolButton* m_removeColumnButton;
    QToolButton* m_removeUnsubscribedButton;
    QToolButton* m_suppressedButton;
    QToolButton* m_fromReportButton;
    QMenu* m_reportOutcomes; // the outcomes From Report takes, checkable
    SuppressedWindow* m_suppressedWindow;
    QToolButton* m_previewButton;
    QToolButton* m_openListButton;
    QToolButton* m_saveListButton;
    QToolButton* m_viewLogButton;
    QToolButton* m_closeButton;

    listmanager::EntryOrder m_order;
    bool m_sorted = false;
    QString m_lastOpened;                // the file last chosen in Open List, proposed by Save List
    QString m_currentFile;               // the file last opened or saved
    listmanager::ListTable m_savedTable; // its list as it was then (with the encoding Save List keeps)
};
