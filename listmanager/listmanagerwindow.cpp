/*
 * Runs the window in which an address list is opened, edited, checked and saved. The table model
 * holds the list; button handlers read it through table(), change it through the model,
 * showTable() or setRows(), and then refresh the count where the number of rows may have changed.
 * A copy of the table as last opened or saved tells whether there is work to lose, which is asked
 * before the list is replaced or the window closes. Once m_sorted is set, loading and adding put
 * rows in order by address.
 */
#include "listmanager/listmanagerwindow.h"

#include "listmanager/listtablemodel.h"
#include "listmanager/suppressedwindow.h"
#include "lists/listfile.h"
#include "lists/listlines.h"
#include "lists/reportaddresses.h"
#include "lists/suppression.h"
#include "platform/application.h"
#include "platform/filefilters.h"
#include "platform/fileio.h"
#include "platform/guard.h"
#include "platform/prompts.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/unsavedwork.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace listmanager;

namespace {

// The button's caption doubles as the state of the log view: onViewLog() compares it with
// kCloseLog to know which list is showing, so a caption changed elsewhere would break the toggle.
const QString kViewLog = QStringLiteral("View Log");
const QString kCloseLog = QStringLiteral("Close");
// This prompt is real text in the find box, not a placeholder, so onAddColumn() has to compare
// against it.
const QString kFindPrompt = QStringLiteral("Type in start of email address to find...");

QListWidget* makeList(QWidget* parent, const char* name, const QString& accessibleName)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setAccessibleName(accessibleName);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    return list;
}

// Open and Save share these options; each then adds its own, such as mustExist or the extension
// for a table with columns.
FileDialogOptions addressFileDialog(const QString& title, const QString& filter)
{
    FileDialogOptions options;
    options.title = title;
    options.filter = filter;
    options.defaultExt = QStringLiteral(".ema");
    options.initialDir = Application::programFolder();
    return options;
}

} // namespace

// Builds the controls, then the layout, and connects the find box last. The object names are set
// apart from the captions, so a caption can change, as that of the log button does, while the name
// stays.
ListManagerWindow::ListManagerWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ListmanagerForm"));
    setWindowTitle(QStringLiteral("Emal List Manager"));
    // A secondary window: closing it only hides it, and it never keeps the
    // program running once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(427, 273);

    m_lists = new QStackedWidget(this);
    m_model = new ListTableModel(this);
    m_addressesList = new QTableView(m_lists);
    m_addressesList->setObjectName(QStringLiteral("ListBox1"));
    m_addressesList->setAccessibleName(QStringLiteral("Addresses"));
    // The view gets the model directly, with no sorting proxy between, so a row number in the view
    // is also the index in table().rows. Finding, deleting and previewing rely on this.
    m_addressesList->setModel(m_model);
    m_addressesList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_addressesList->horizontalHeader()->setStretchLastSection(true);
    m_addressesList->horizontalHeader()->setAccessibleName(QStringLiteral("Columns"));
    m_addressesList->verticalHeader()->setAccessibleName(QStringLiteral("Rows"));
    // The button in the table's corner is internal to Qt and has no accessor, so it is looked up
    // as a child, and named only if found.
    if (auto* corner = m_addressesList->findChild<QAbstractButton*>())
        corner->setAccessibleName(QStringLiteral("Select all"));
    m_addressesList->verticalHeader()->setDefaultSectionSize(m_addressesList->fontMetrics().height() + 4);
    m_logList = makeList(m_lists, "ListBox2", QStringLiteral("Log"));
    // A stacked widget shows the first page added, so the addresses must go in before the log to
    // match the button's first caption, "View Log".
    m_lists->addWidget(m_addressesList);
    m_lists->addWidget(m_logList);

    m_findEdit = new QLineEdit(kFindPrompt, this);
    m_findEdit->setObjectName(QStringLiteral("Edit1"));
    m_findEdit->setAccessibleName(QStringLiteral("Email address"));
    m_countLabel = new QLabel(QStringLiteral("Count"), this);
    m_countLabel->setObjectName(QStringLiteral("Label1"));
    QPalette blue = m_countLabel->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    m_countLabel->setPalette(blue);
    m_countLabel->setMinimumWidth(80);

    auto* editBar = new QToolBar(this);
    auto* fileBar = new QToolBar(this);
    auto* leaveBar = new QToolBar(this); // the addresses that asked to leave
    const auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };
    m_addButton = makeButton(editBar, "ToolbarButton975", QStringLiteral("Add"), icon(QStyle::SP_ArrowUp),
                             &ListManagerWindow::onAddEntry);
    m_deleteButton = makeButton(editBar, "ToolbarButton974", QStringLiteral("Delete"), icon(QStyle::SP_TrashIcon),
                                &ListManagerWindow::onDeleteEntry);
    m_sortButton = makeButton(editBar, "ToolbarButton976", QStringLiteral("Sort"), icon(QStyle::SP_ArrowDown),
                              &ListManagerWindow::onSortList);
    m_dupesButton = makeButton(editBar, "ToolbarButton978", QStringLiteral("Dupes"),
                               icon(QStyle::SP_DialogDiscardButton), &ListManagerWindow::onRemoveDuplicates);
    m_testButton = makeButton(editBar, "ToolbarButton977", QStringLiteral("Test"), icon(QStyle::SP_DialogApplyButton),
                              &ListManagerWindow::onTestList);
    m_addColumnButton = makeButton(editBar, "AddColumnButton", QStringLiteral("Add Column"),
                                   icon(QStyle::SP_FileDialogNewFolder), &ListManagerWindow::onAddColumn);
    m_removeColumnButton = makeButton(editBar, "RemoveColumnButton", QStringLiteral("Remove Column"),
                                      icon(QStyle::SP_TrashIcon), &ListManagerWindow::onRemoveColumn);
    m_removeUnsubscribedButton = makeButton(leaveBar, "RemoveUnsubscribedButton", QStringLiteral("Remove Unsubscribed"),
                                            icon(QStyle::SP_DialogCancelButton),
                                            &ListManagerWindow::onRemoveUnsubscribed);
    m_suppressedButton = makeButton(leaveBar, "SuppressedButton", QStringLiteral("Suppressed"),
                                    icon(QStyle::SP_FileDialogDetailedView), &ListManagerWindow::onShowSuppressed);
    m_fromReportButton = makeButton(leaveBar, "FromReportButton", QStringLiteral("From Report"),
                                    icon(QStyle::SP_FileDialogListView), &ListManagerWindow::onListFromReport);
    m_reportOutcomes = new QMenu(m_fromReportButton);
    m_reportOutcomes->setObjectName(QStringLiteral("ReportOutcomesMenu"));
    m_reportOutcomes->setTitle(QStringLiteral("Outcomes"));
    m_reportOutcomes->setAccessibleName(m_reportOutcomes->title());
    // The default choice is a comma-separated list; an outcome starts ticked when its exact word
    // stands in it.
    const QStringList chosen = reportaddresses::kDefaultChoice.split(QLatin1Char(','));
    for (const QString& outcome : {QStringLiteral("failed"), QStringLiteral("deferred"), QStringLiteral("unknown"),
                                   QStringLiteral("skipped"), QStringLiteral("sent")}) {
        // The action's text is the outcome word itself: onListFromReport() joins the ticked texts
        // and parses them, so they can't be reworded or translated freely.
        QAction* action = m_reportOutcomes->addAction(outcome);
        action->setCheckable(true);
        action->setChecked(chosen.contains(outcome));
    }
    m_fromReportButton->setMenu(m_reportOutcomes);
    // A click on the button's main part runs the handler; only the arrow beside it opens the menu
    // of outcomes.
    m_fromReportButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_suppressedWindow = new SuppressedWindow(this);
    m_openListButton = makeButton(fileBar, "ToolbarButton971", QStringLiteral("Open List"),
                                  icon(QStyle::SP_DialogOpenButton), &ListManagerWindow::onOpenList);
    m_saveListButton = makeButton(fileBar, "ToolbarButton972", QStringLiteral("Save List"),
                                  icon(QStyle::SP_DialogSaveButton), &ListManagerWindow::onSaveList);
    m_viewLogButton = makeButton(fileBar, "ToolbarButton979", kViewLog, icon(QStyle::SP_FileDialogContentsView),
                                 &ListManagerWindow::onViewLog);
    m_closeButton = makeButton(fileBar, "ToolbarButton973", QStringLiteral("Close"), icon(QStyle::SP_DialogCloseButton),
                               &ListManagerWindow::onCloseWindow);
    // After Close, which the window's first size keeps in view.
    m_previewButton = makeButton(fileBar, "PreviewButton", QStringLiteral("Preview"),
                                 icon(QStyle::SP_FileDialogInfoView), &ListManagerWindow::onPreview);

    auto* editRow = new QHBoxLayout;
    editRow->addWidget(m_findEdit, 1);
    editRow->addWidget(m_countLabel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(m_lists, 1);
    layout->addLayout(editRow);
    layout->addWidget(editBar);
    layout->addWidget(fileBar);
    layout->addWidget(leaveBar);

    // The box got its prompt in its constructor, before this connection, so the prompt itself
    // starts no search.
    connect(m_findEdit, &QLineEdit::textChanged, this, guarded([this] { onFindTyped(); }));
}

// Makes a button on a bar and ties its click to a member function. The handler is captured by
// value, since the parameter is gone by the time of a click.
QToolButton* ListManagerWindow::makeButton(QToolBar* bar, const char* name, const QString& caption, const QIcon& icon,
                                           void (ListManagerWindow::*handler)())
{
    QToolButton* button = captionButton(bar, name, caption);
    button->setIcon(icon);
    button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    bar->addWidget(button);
    connect(button, &QToolButton::clicked, this, guarded([this, handler] { (this->*handler)(); }));
    return button;
}

// One address for each row, in row order: onAddEntry() uses a position in this list as a row
// number.
QStringList ListManagerWindow::entries() const
{
    return table().addresses();
}

const ListTable& ListManagerWindow::table() const
{
    return m_model->table();
}

// Puts a whole new table in the model, sorted first if sorting is on. It takes the table by value,
// so onSortList() can pass the model's own table without it changing underneath. The count is left
// to the caller.
void ListManagerWindow::showTable(ListTable table)
{
    if (m_sorted)
        table.rows = m_order.sortedRows(std::move(table.rows), table.addressColumn);
    m_model->setTable(std::move(table));
}

// Replaces the rows and keeps the rest, such as the columns and the address column, by changing a
// copy of the current table. It doesn't sort: callers pass rows already sorted, or filtered in
// their present order.
void ListManagerWindow::setRows(QList<QStringList> rows)
{
    ListTable changed = table();
    changed.rows = std::move(rows);
    m_model->setTable(std::move(changed));
}

// Nothing in this window's code ties the label to the model's signals, so a handler that adds or
// removes rows must call this itself.
void ListManagerWindow::updateCount()
{
    m_countLabel->setText(QStringLiteral("Count: ") + QString::number(m_model->rowCount()));
}

void ListManagerWindow::onFindTyped()
{
    // A match can be in any column, so the current cell may lie outside the address column;
    // deletion and preview use only its row.
    const CellPosition found = findTypedCell(table().rows, m_findEdit->text());
    if (found.row < 0) {
        // Both the current cell and the selection go, because the handlers read different ones:
        // deleting looks at the selection, preview and column removal at the current cell.
        m_addressesList->setCurrentIndex(QModelIndex());
        m_addressesList->clearSelection();
        return;
    }
    const QModelIndex cell = m_model->index(int(found.row), int(found.column));
    m_addressesList->setCurrentIndex(cell);
    m_addressesList->scrollTo(cell);
}

// Compares contents instead of keeping a flag, so a change that is taken back counts as no change.
// Row order is part of the comparison: a sort that moves a row makes the list unsaved.
bool ListManagerWindow::hasUnsavedChanges() const
{
    return table().rows != m_savedTable.rows || table().columns != m_savedTable.columns;
}

// Takes the table as the model holds it now, so it must run after showTable(): a file opened while
// sorting is on then has its sorted rows as the baseline and isn't taken for changed.
void ListManagerWindow::markSaved(const QString& path)
{
    m_savedTable = table();
    m_currentFile = path;
}

// The state is handed over as a call, not as a value, because onSaveList() can return without
// writing when its file dialog is cancelled; asking again then still finds unsaved changes.
bool ListManagerWindow::mayDiscardChanges()
{
    return mayDiscardWork(
        m_currentFile, [this] { return hasUnsavedChanges(); }, [this] { onSaveList(); });
}

void ListManagerWindow::closeEvent(QCloseEvent* event)
{
    closeUnlessWorkIsKept(*event, [this] { return mayDiscardChanges(); });
}

void ListManagerWindow::onOpenList()
{
    // Asked before the file dialog, while the old list is still in the model and can be saved.
    if (!mayDiscardChanges())
        return;
    FileDialogOptions options = addressFileDialog(
        QStringLiteral("Skyvane Mailer - Open address file"),
        filefilters::addressLists(lists::withColumnFiles(QStringLiteral("Skyvane Email Address files (*.ema)|*.ema"))));
    options.mustExist = true;
    m_lastOpened = Application::prompts().openFile(options);
    // Filled by readTable() with the text about rows it left out; it is shown only after the list
    // and its count are up to date.
    QString leftOutRows;
    if (!m_lastOpened.isEmpty()) {
        showTable(readTable(m_lastOpened, leftOutRows));
        markSaved(m_lastOpened);
    }
    updateCount();
    if (!leftOutRows.isEmpty())
        Application::prompts().message(leftOutRows);
}

void ListManagerWindow::onSaveList()
{
    if (m_model->rowCount() == 0)
        return;
    FileDialogOptions options = addressFileDialog(
        QStringLiteral("Skyvane Mailer - Save address file"),
        filefilters::addressLists(lists::withColumnFiles(QStringLiteral("Skyvane Email Message files (*.ema)|*.ema"))));
    // A table with columns is offered as .csv, in place of the .ema set by addressFileDialog().
    if (table().hasColumns())
        options.defaultExt = QStringLiteral(".csv");
    options.fileName = m_lastOpened;
    const QString path = Application::prompts().saveFile(options);
    if (path.isEmpty())
        return;
    // Written in the encoding of the file last opened while the text fits it.
    ListTable written = table();
    written.encoding = m_savedTable.encoding;
    fileio::saveFile(path, fileBytes(written));
    // Comes after the write, so an exception from saving leaves the list marked as unsaved.
    markSaved(path);
}

void ListManagerWindow::onCloseWindow()
{
    close();
}

void ListManagerWindow::onDeleteEntry()
{
    // The view allows a single selection, so the first index is the whole of it; with none, the
    // command ends before asking.
    const QModelIndexList selected = m_addressesList->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return;
    if (!Application::prompts().question(QStringLiteral("Delete the selected address?")))
        return;
    m_model->removeEntry(selected.constFirst().row());
    updateCount();
}

void ListManagerWindow::onAddEntry()
{
    // The entry is trimmed before the check, so blanks around it do no harm and HasBlank means one
    // inside.
    const QString text = newEntry(m_findEdit->text());
    switch (checkNewEntry(text)) {
    case AddCheck::MissingAt:
        Application::prompts().message(QStringLiteral("Your addres is missing the @ character"));
        return;
    case AddCheck::MissingDot:
        Application::prompts().message(QStringLiteral("Your addres is missing the . character"));
        return;
    case AddCheck::HasBlank:
        Application::prompts().message(QStringLiteral("Your address contains a blank character"));
        return;
    // Adds nothing and shows no message; the count is merely written again.
    case AddCheck::Refused: break;
    case AddCheck::Accepted: {
        // The new row has one cell for each column, all empty but the address.
        QStringList cells(table().columnCount());
        cells[table().addressColumn] = text;
        m_model->insertEntry(m_sorted ? int(m_order.insertPosition(entries(), text)) : m_model->rowCount(),
                             std::move(cells));
        break;
    }
    }
    updateCount();
}

void ListManagerWindow::onSortList()
{
    if (m_sorted)
        return;
    // Must be set before showTable(), which sorts only when it is. From then on opened lists are
    // sorted too, and added entries go in at their place.
    m_sorted = true;
    showTable(table());
}

void ListManagerWindow::onTestList()
{
    if (m_model->rowCount() == 0)
        return;
    const QStringList warnings = testWarnings(entries());
    // One message for each warning, so an entry that fails several checks is reported several
    // times in a row.
    for (const QString& warning : warnings)
        Application::prompts().message(warning);
    if (warnings.isEmpty())
        Application::prompts().message(QStringLiteral("No problems found in list."));
}

void ListManagerWindow::onRemoveDuplicates()
{
    if (m_model->rowCount() < 3)
        return;
    const int before = m_model->rowCount();
    setRows(m_order.sortedRowsWithoutDuplicates(table().rows, table().addressColumn));
    Application::prompts().message(QStringLiteral("Removed ") + QString::number(before - m_model->rowCount())
                                   + QStringLiteral(" duplicates"));
    updateCount();
}

void ListManagerWindow::onAddColumn()
{
    // The find box serves as input for the name too, so typing a name also runs the search and
    // moves the selection.
    const QString name = m_findEdit->text().trimmed();
    if (name.isEmpty() || name == kFindPrompt) {
        Application::prompts().message(QStringLiteral("Type the new column's name in the find box first"));
        return;
    }
    // Names that differ only in letter case count as the same: with a column "City", "city" is
    // refused.
    if (table().columns.contains(name, Qt::CaseInsensitive)) {
        Application::prompts().message(QStringLiteral("There is a column named %1 already").arg(name));
        return;
    }
    m_model->addColumn(name);
}

void ListManagerWindow::onRemoveColumn()
{
    // An invalid index has column -1, so having no current cell ends the command below.
    const int column = m_addressesList->currentIndex().column();
    if (!table().hasColumns() || column < 0)
        return;
    // Sorting, adding and removing duplicates all work on the address column, so a table can't do
    // without it.
    if (column == table().addressColumn) {
        Application::prompts().message(QStringLiteral("The column of the addresses stays"));
        return;
    }
    if (!Application::prompts().question(
            QStringLiteral("Remove the column %1 and its cells?").arg(table().columns[column])))
        return;
    m_model->removeColumnAt(column);
}

void ListManagerWindow::onViewLog()
{
    if (m_viewLogButton->text() == kCloseLog) {
        m_lists->setCurrentWidget(m_addressesList);
        m_viewLogButton->setText(kViewLog);
        return;
    }
    if (!Application::prompts().question(QStringLiteral("View Log File?")))
        return;
    updateCount();
    // The log is read and decoded before the old lines are cleared and the page is switched, so an
    // exception here leaves the addresses in view and the caption as it was.
    const QByteArray log = fileio::readFile(Application::derivedFileName(QStringLiteral("log")),
                                            fileio::kMaxListFileSize);
    const QStringList lines = lists::linesOfFile(textcodec::decodeText(log).text);
    // addItems() appends, so without this a second viewing would show the log twice.
    m_logList->clear();
    m_logList->addItems(lines);
    m_lists->setCurrentWidget(m_logList);
    m_viewLogButton->setText(kCloseLog);
}

void ListManagerWindow::onRemoveUnsubscribed()
{
    // The requests come from a callback set from outside; without one the button does nothing.
    if (!m_unsubscribeRequests)
        return;
    const std::optional<QStringList> requests = m_unsubscribeRequests();
    // No value ends the command silently. An empty list is a value, so it goes on to the message
    // with its count.
    if (!requests)
        return;
    const Suppression leaving(*requests);
    const int before = m_model->rowCount();
    QList<QStringList> kept;
    for (const QStringList& row : table().rows)
        if (!leaving.contains(row.value(table().addressColumn)))
            kept.append(row);
    // The kept rows stay in their order, so a sorted list needs no new sort.
    setRows(std::move(kept));
    Application::prompts().message(QStringLiteral("Removed ") + QString::number(before - m_model->rowCount())
                                   + QStringLiteral(" addresses"));
    updateCount();
}

void ListManagerWindow::onShowSuppressed()
{
    m_suppressedWindow->showFile(Suppression::defaultFileName());
}

void ListManagerWindow::onListFromReport()
{
    QStringList chosen;
    for (const QAction* action : m_reportOutcomes->actions())
        if (action->isChecked())
            chosen.append(action->text());
    QString error;
    // The choice is checked before anything is asked or opened, so a refused one costs the user
    // only a message.
    const std::optional<QSet<QString>> outcomes = reportaddresses::parseOutcomes(chosen.join(QLatin1Char(',')), &error);
    if (!outcomes) {
        Application::prompts().message(error);
        return;
    }
    if (!mayDiscardChanges())
        return;
    FileDialogOptions options;
    options.title = QStringLiteral("Skyvane Mailer - Open send report");
    options.filter = QStringLiteral("Send reports (*.csv)|*.csv");
    options.initialDir = Application::dataFolder();
    options.mustExist = true;
    const QString report = Application::prompts().openFile(options);
    if (report.isEmpty())
        return;
    const reportaddresses::Selection selection = reportaddresses::selectFromFile(report, *outcomes);
    showTable(tableOfAddresses(selection.addresses));
    // A new list: Save List asks where it goes, and closing asks to save it.
    m_lastOpened.clear();
    m_currentFile.clear();
    // Against an empty baseline the rows from the report count as unsaved changes. Its encoding is
    // the default one, which the next save then starts from.
    m_savedTable = ListTable();
    updateCount();
    // With 3 addresses chosen from 10 rows this reads "3 of 10 addresses of the report (failed,
    // deferred)".
    Application::prompts().message(QStringLiteral("%1 of %2 addresses of the report (%3)")
                                       .arg(selection.addresses.size())
                                       .arg(selection.rows)
                                       .arg(chosen.join(QStringLiteral(", "))));
}

void ListManagerWindow::onPreview()
{
    const QModelIndex current = m_addressesList->currentIndex();
    // The table keeps its current cell while the log covers it, so the visible page is checked
    // too; otherwise an address out of sight would be previewed.
    if (!current.isValid() || m_lists->currentWidget() != m_addressesList) {
        Application::prompts().information(QStringLiteral("Select the address whose message to preview"));
        return;
    }
    // Only the address is sent, taken from its own column whichever cell of the row is current;
    // value() gives an empty text instead of failing on a missing cell.
    emit previewRequested(table().rows.value(current.row()).value(table().addressColumn));
}
