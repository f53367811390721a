#include "listmanager/listmanagerwindow.h"

#include "lists/listlines.h"
#include "lists/suppression.h"
#include "platform/application.h"
#include "platform/fileio.h"
#include "platform/guard.h"
#include "platform/prompts.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/unsavedwork.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace listmanager;

namespace {

const QString kViewLog = QStringLiteral("View Log");
const QString kCloseLog = QStringLiteral("Close");

QListWidget* makeList(QWidget* parent, const char* name, const QString& accessibleName)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setAccessibleName(accessibleName);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    return list;
}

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

ListManagerWindow::ListManagerWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("ListmanagerForm"));
    setWindowTitle(QStringLiteral("Emal List Manager"));
    // A secondary window: closing it only hides it, and it never keeps the
    // program running once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    move(332, 167);
    resize(427, 273);

    m_lists = new QStackedWidget(this);
    m_addressesList = makeList(m_lists, "ListBox1", QStringLiteral("Addresses"));
    m_logList = makeList(m_lists, "ListBox2", QStringLiteral("Log"));
    m_lists->addWidget(m_addressesList);
    m_lists->addWidget(m_logList);

    m_findEdit = new QLineEdit(QStringLiteral("Type in start of email address to find..."), this);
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
    m_testButton = makeButton(editBar, "ToolbarButton977", QStringLiteral("Test"),
                              icon(QStyle::SP_DialogApplyButton), &ListManagerWindow::onTestList);
    m_removeUnsubscribedButton = makeButton(leaveBar, "RemoveUnsubscribedButton", QStringLiteral("Remove Unsubscribed"),
                                            QIcon(), &ListManagerWindow::onRemoveUnsubscribed);
    m_suppressedButton = makeButton(leaveBar, "SuppressedButton", QStringLiteral("Suppressed"), QIcon(),
                                    &ListManagerWindow::onShowSuppressed);
    m_previewButton = makeButton(leaveBar, "PreviewButton", QStringLiteral("Preview"), QIcon(),
                                 &ListManagerWindow::onPreview);
    m_openListButton = makeButton(fileBar, "ToolbarButton971", QStringLiteral("Open List"),
                                  icon(QStyle::SP_DialogOpenButton), &ListManagerWindow::onOpenList);
    m_saveListButton = makeButton(fileBar, "ToolbarButton972", QStringLiteral("Save List"),
                                  icon(QStyle::SP_DialogSaveButton), &ListManagerWindow::onSaveList);
    m_viewLogButton = makeButton(fileBar, "ToolbarButton979", kViewLog, QIcon(), &ListManagerWindow::onViewLog);
    m_closeButton = makeButton(fileBar, "ToolbarButton973", QStringLiteral("Close"),
                               icon(QStyle::SP_DialogCloseButton), &ListManagerWindow::onCloseWindow);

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

    connect(m_findEdit, &QLineEdit::textChanged, this, guarded([this] { onFindTyped(); }));
}

QToolButton* ListManagerWindow::makeButton(QToolBar* bar, const char* name, const QString& caption,
                                          const QIcon& icon, void (ListManagerWindow::*handler)())
{
    QToolButton* button = captionButton(bar, name, caption);
    button->setIcon(icon);
    button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    bar->addWidget(button);
    connect(button, &QToolButton::clicked, this, guarded([this, handler] { (this->*handler)(); }));
    return button;
}

QStringList ListManagerWindow::entries() const
{
    QStringList result;
    result.reserve(m_addressesList->count());
    for (int i = 0; i < m_addressesList->count(); ++i)
        result.append(m_addressesList->item(i)->text());
    return result;
}

void ListManagerWindow::setEntries(const QStringList& entries)
{
    m_addressesList->clear();
    m_addressesList->addItems(m_sorted ? m_order.sorted(entries) : entries);
}

void ListManagerWindow::updateCount()
{
    m_countLabel->setText(QStringLiteral("Count: ") + QString::number(m_addressesList->count()));
}

void ListManagerWindow::onFindTyped()
{
    const qsizetype found = findTyped(entries(), m_findEdit->text());
    if (found < 0) {
        m_addressesList->setCurrentRow(-1);
        m_addressesList->clearSelection();
        return;
    }
    m_addressesList->setCurrentRow(int(found));
    m_addressesList->scrollToItem(m_addressesList->item(int(found)));
}

bool ListManagerWindow::hasUnsavedChanges() const
{
    return entries() != m_savedEntries;
}

void ListManagerWindow::markSaved(const QString& path)
{
    m_savedEntries = entries();
    m_currentFile = path;
}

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
    if (!mayDiscardChanges())
        return;
    FileDialogOptions options = addressFileDialog(QStringLiteral("Skyvane Mailer - Open address file"),
                                                  QStringLiteral("Skyvane Email Address files (*.ema)|*.EMA"));
    options.mustExist = true;
    m_lastOpened = Application::prompts().openFile(options);
    if (!m_lastOpened.isEmpty()) {
        m_showingSuppressed = false;
        const textcodec::DecodedText text =
            textcodec::decodeText(fileio::readFile(m_lastOpened, fileio::kMaxListFileSize));
        m_fileEncoding = text.encoding;
        setEntries(lists::linesOfFile(text.text));
        markSaved(m_lastOpened);
    }
    updateCount();
}

void ListManagerWindow::onSaveList()
{
    if (m_showingSuppressed) {
        // Also when the user has deleted every entry.
        Suppression(entries()).write(m_currentFile);
        markSaved(m_currentFile);
        return;
    }
    if (m_addressesList->count() == 0)
        return;
    FileDialogOptions options = addressFileDialog(QStringLiteral("Skyvane Mailer - Save address file"),
                                                  QStringLiteral("Skyvane Email Message files (*.ema)|*.EMA"));
    options.fileName = m_lastOpened;
    const QString path = Application::prompts().saveFile(options);
    if (path.isEmpty())
        return;
    fileio::saveFile(path, textcodec::encodeText(lists::fileOfLines(entries()), m_fileEncoding));
    markSaved(path);
}

void ListManagerWindow::onCloseWindow()
{
    close();
}

void ListManagerWindow::onDeleteEntry()
{
    const QList<QListWidgetItem*> selected = m_addressesList->selectedItems();
    if (selected.isEmpty())
        return;
    if (!Application::prompts().question(QStringLiteral("Delete the selected address?")))
        return;
    delete selected.constFirst();
    updateCount();
}

void ListManagerWindow::onAddEntry()
{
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
    case AddCheck::Refused:
        break;
    case AddCheck::Accepted:
        m_addressesList->insertItem(m_sorted ? int(m_order.insertPosition(entries(), text)) : m_addressesList->count(),
                             text);
        break;
    }
    updateCount();
}

void ListManagerWindow::onSortList()
{
    if (m_sorted)
        return;
    m_sorted = true;
    setEntries(entries());
}

void ListManagerWindow::onTestList()
{
    if (m_addressesList->count() == 0)
        return;
    const QStringList warnings = testWarnings(entries());
    for (const QString& warning : warnings)
        Application::prompts().message(warning);
    if (warnings.isEmpty())
        Application::prompts().message(QStringLiteral("No problems found in list."));
}

void ListManagerWindow::onRemoveDuplicates()
{
    if (m_addressesList->count() < 3)
        return;
    const int before = m_addressesList->count();
    const QStringList kept = m_order.sortedWithoutDuplicates(entries());
    m_addressesList->clear();
    m_addressesList->addItems(kept);
    Application::prompts().message(QStringLiteral("Removed ") + QString::number(before - kept.size()) +
                                   QStringLiteral(" duplicates"));
    updateCount();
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
    const QByteArray log =
        fileio::readFile(Application::derivedFileName(QStringLiteral("log")), fileio::kMaxListFileSize);
    const QStringList lines = lists::linesOfFile(textcodec::decodeText(log).text);
    m_logList->clear();
    m_logList->addItems(lines);
    m_lists->setCurrentWidget(m_logList);
    m_viewLogButton->setText(kCloseLog);
}

void ListManagerWindow::onRemoveUnsubscribed()
{
    if (!m_unsubscribeRequests)
        return;
    const std::optional<QStringList> requests = m_unsubscribeRequests();
    if (!requests)
        return;
    const Suppression leaving(*requests);
    const int before = m_addressesList->count();
    for (int i = before - 1; i >= 0; --i)
        if (leaving.contains(m_addressesList->item(i)->text()))
            delete m_addressesList->takeItem(i);
    Application::prompts().message(QStringLiteral("Removed ") + QString::number(before - m_addressesList->count()) +
                                   QStringLiteral(" addresses"));
    updateCount();
}

void ListManagerWindow::onShowSuppressed()
{
    if (!mayDiscardChanges())
        return;
    const QString path = Suppression::defaultFileName();
    setEntries(Suppression::read(path).addresses());
    m_showingSuppressed = true;
    markSaved(path);
    updateCount();
}

void ListManagerWindow::onPreview()
{
    const QListWidgetItem* selected = m_addressesList->currentItem();
    if (!selected || m_lists->currentWidget() != m_addressesList) {
        Application::prompts().information(QStringLiteral("Select the address whose message to preview"));
        return;
    }
    emit previewRequested(selected->text());
}
