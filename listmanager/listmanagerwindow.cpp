#include "listmanager/listmanagerwindow.h"

#include "platform/application.h"
#include "platform/fileio.h"
#include "platform/guard.h"
#include "platform/prompts.h"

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
    ListBox1 = makeList(m_lists, "ListBox1", QStringLiteral("Addresses"));
    ListBox2 = makeList(m_lists, "ListBox2", QStringLiteral("Log"));
    m_lists->addWidget(ListBox1);
    m_lists->addWidget(ListBox2);

    Edit1 = new QLineEdit(QStringLiteral("Type in start of email address to find..."), this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("Email address"));
    Label1 = new QLabel(QStringLiteral("Count"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QPalette blue = Label1->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    Label1->setPalette(blue);
    Label1->setMinimumWidth(80);

    auto* editBar = new QToolBar(this);
    auto* fileBar = new QToolBar(this);
    const auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };
    addButton(editBar, "ToolbarButton975", QStringLiteral("Add"), icon(QStyle::SP_ArrowUp),
              &ListManagerWindow::ToolbarButton975Click);
    addButton(editBar, "ToolbarButton974", QStringLiteral("Delete"), icon(QStyle::SP_TrashIcon),
              &ListManagerWindow::ToolbarButton974Click);
    addButton(editBar, "ToolbarButton976", QStringLiteral("Sort"), icon(QStyle::SP_ArrowDown),
              &ListManagerWindow::ToolbarButton976Click);
    addButton(editBar, "ToolbarButton978", QStringLiteral("Dupes"),
              icon(QStyle::SP_DialogDiscardButton), &ListManagerWindow::ToolbarButton978Click);
    addButton(editBar, "ToolbarButton977", QStringLiteral("Test"), icon(QStyle::SP_DialogApplyButton),
              &ListManagerWindow::ToolbarButton977Click);
    addButton(fileBar, "ToolbarButton971", QStringLiteral("Open List"),
              icon(QStyle::SP_DialogOpenButton), &ListManagerWindow::ToolbarButton971Click);
    addButton(fileBar, "ToolbarButton972", QStringLiteral("Save List"),
              icon(QStyle::SP_DialogSaveButton), &ListManagerWindow::ToolbarButton972Click);
    ToolbarButton979 = addButton(fileBar, "ToolbarButton979", kViewLog, QIcon(),
                                 &ListManagerWindow::ToolbarButton979Click);
    addButton(fileBar, "ToolbarButton973", QStringLiteral("Close"),
              icon(QStyle::SP_DialogCloseButton), &ListManagerWindow::ToolbarButton973Click);

    auto* editRow = new QHBoxLayout;
    editRow->addWidget(Edit1, 1);
    editRow->addWidget(Label1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(m_lists, 1);
    layout->addLayout(editRow);
    layout->addWidget(editBar);
    layout->addWidget(fileBar);

    connect(Edit1, &QLineEdit::textChanged, this, guarded([this] { Edit1Change(); }));
}

QToolButton* ListManagerWindow::addButton(QToolBar* bar, const char* name, const QString& caption,
                                         const QIcon& icon, void (ListManagerWindow::*handler)())
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setIcon(icon);
    button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    bar->addWidget(button);
    connect(button, &QToolButton::clicked, this, guarded([this, handler] { (this->*handler)(); }));
    return button;
}

QStringList ListManagerWindow::entries() const
{
    QStringList result;
    result.reserve(ListBox1->count());
    for (int i = 0; i < ListBox1->count(); ++i)
        result.append(ListBox1->item(i)->text());
    return result;
}

void ListManagerWindow::setEntries(const QStringList& entries)
{
    ListBox1->clear();
    ListBox1->addItems(m_sorted ? m_order.sorted(entries) : entries);
}

void ListManagerWindow::updateCount()
{
    Label1->setText(QStringLiteral("Count: ") + QString::number(ListBox1->count()));
}

void ListManagerWindow::Edit1Change()
{
    const qsizetype found = findTyped(entries(), Edit1->text());
    if (found < 0) {
        ListBox1->setCurrentRow(-1);
        ListBox1->clearSelection();
        return;
    }
    ListBox1->setCurrentRow(int(found));
    ListBox1->scrollToItem(ListBox1->item(int(found)));
}

void ListManagerWindow::ToolbarButton971Click()
{
    FileDialogOptions options = addressFileDialog(QStringLiteral("Skyvane Mailer - Open address file"),
                                                  QStringLiteral("Skyvane Email Address files (*.ema)|*.EMA"));
    options.mustExist = true;
    m_lastOpened = Application::prompts().openFile(options);
    if (!m_lastOpened.isEmpty())
        setEntries(linesOfFile(fileio::readFile(m_lastOpened)));
    updateCount();
}

void ListManagerWindow::ToolbarButton972Click()
{
    if (ListBox1->count() == 0)
        return;
    FileDialogOptions options = addressFileDialog(QStringLiteral("Skyvane Mailer - Save address file"),
                                                  QStringLiteral("Skyvane Email Message files (*.ema)|*.EMA"));
    options.fileName = m_lastOpened;
    const QString path = Application::prompts().saveFile(options);
    if (!path.isEmpty())
        fileio::saveFile(path, fileOfLines(entries()));
}

void ListManagerWindow::ToolbarButton973Click()
{
    close();
}

void ListManagerWindow::ToolbarButton974Click()
{
    if (ListBox1->count() == 0)
        return;
    if (!Application::prompts().question(QStringLiteral("Delete the selected address?")))
        return;
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    if (!selected.isEmpty())
        delete selected.constFirst();
    updateCount();
}

void ListManagerWindow::ToolbarButton975Click()
{
    const QString text = Edit1->text();
    switch (checkNewEntry(text)) {
    case AddCheck::MissingAt:
        Application::prompts().message(QStringLiteral("Your addres is missing the @ character"));
        return;
    case AddCheck::MissingDot:
        Application::prompts().message(QStringLiteral("Your addres is missing the . character"));
        return;
    case AddCheck::Refused:
        break;
    case AddCheck::Accepted:
        ListBox1->insertItem(m_sorted ? int(m_order.insertPosition(entries(), text)) : ListBox1->count(),
                             text);
        break;
    }
    updateCount();
}

void ListManagerWindow::ToolbarButton976Click()
{
    if (m_sorted)
        return;
    m_sorted = true;
    setEntries(entries());
}

void ListManagerWindow::ToolbarButton977Click()
{
    if (ListBox1->count() == 0)
        return;
    const QStringList warnings = testWarnings(entries());
    for (const QString& warning : warnings)
        Application::prompts().message(warning);
    if (warnings.isEmpty())
        Application::prompts().message(QStringLiteral("No problems found in list."));
}

void ListManagerWindow::ToolbarButton978Click()
{
    if (ListBox1->count() < 3)
        return;
    const int before = ListBox1->count();
    const QStringList kept = m_order.sortedWithoutDuplicates(entries());
    ListBox1->clear();
    ListBox1->addItems(kept);
    Application::prompts().message(QStringLiteral("Removed ") + QString::number(before - kept.size()) +
                                   QStringLiteral(" duplicates"));
    updateCount();
}

void ListManagerWindow::ToolbarButton979Click()
{
    if (ToolbarButton979->text() == kCloseLog) {
        m_lists->setCurrentWidget(ListBox1);
        ToolbarButton979->setText(kViewLog);
        return;
    }
    if (!Application::prompts().question(QStringLiteral("View Log File?")))
        return;
    updateCount();
    const QStringList lines = linesOfFile(fileio::readFile(Application::derivedFileName(QStringLiteral("log"))));
    ListBox2->clear();
    ListBox2->addItems(lines);
    m_lists->setCurrentWidget(ListBox2);
    ToolbarButton979->setText(kCloseLog);
}
