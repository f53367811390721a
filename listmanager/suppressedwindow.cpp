/*
 * Shows the suppression file in a read-only table and adds or removes one entry at a time. The
 * file, not the table, holds the truth: each command reads it afresh, changes that copy, writes it
 * back only if something changed, and then fills the table from the file again. showFile must come
 * first, since it sets the path that the commands read and write.
 */
#include "listmanager/suppressedwindow.h"

#include "lists/suppression.h"
#include "platform/addrspec.h"
#include "platform/application.h"
#include "platform/guard.h"
#include "platform/prompts.h"
#include "platform/widgets/buttons.h"

#include <QAbstractButton>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyle>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

// Qt::Window makes this a window of its own even with a parent, which still owns and deletes it.
SuppressedWindow::SuppressedWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("SuppressedForm"));
    setWindowTitle(QStringLiteral("Suppressed"));
    // Left open, this window does not keep the application running once the others are closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(640, 320);

    m_table = new QTableWidget(0, 4, this);
    m_table->setObjectName(QStringLiteral("SuppressedTable"));
    m_table->setAccessibleName(QStringLiteral("Suppressed addresses"));
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Address"), QStringLiteral("Reason"), QStringLiteral("Date"), QStringLiteral("Evidence")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setAccessibleName(QStringLiteral("Columns"));
    m_table->verticalHeader()->setAccessibleName(QStringLiteral("Rows"));
    // The table's corner button has no accessor in Qt, so it is looked up among the children, and
    // the result is checked because there may be none.
    if (auto* corner = m_table->findChild<QAbstractButton*>())
        corner->setAccessibleName(QStringLiteral("Select all"));
    // One whole row at a time, to suit Remove, which acts on the current row alone.
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Text typed into a cell would never reach the file; changes go through the buttons.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);

    m_addressEdit = new QLineEdit(this);
    m_addressEdit->setObjectName(QStringLiteral("SuppressedAddressEdit"));
    m_addressEdit->setAccessibleName(QStringLiteral("Address to suppress"));
    m_addButton = captionButton(this, "SuppressedAddButton", QStringLiteral("Add"));
    m_removeButton = captionButton(this, "SuppressedRemoveButton", QStringLiteral("Remove"));
    m_closeButton = captionButton(this, "SuppressedCloseButton", QStringLiteral("Close"));
    // The pictures of the list manager's own Add, Delete and Close.
    m_addButton->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    m_removeButton->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    m_closeButton->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    for (QToolButton* button : {m_addButton, m_removeButton, m_closeButton})
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Add and Remove read and write the file, which can fail, so they run through the error guard.
    connect(m_addButton, &QToolButton::clicked, this, guarded([this] { onAddEntry(); }));
    connect(m_removeButton, &QToolButton::clicked, this, guarded([this] { onRemoveEntry(); }));
    connect(m_closeButton, &QToolButton::clicked, this, [this] { close(); });

    auto* row = new QHBoxLayout;
    row->addWidget(m_addressEdit, 1);
    row->addWidget(m_addButton);
    row->addWidget(m_removeButton);
    row->addWidget(m_closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_table, 1);
    layout->addLayout(row);
}

void SuppressedWindow::showFile(const QString& path)
{
    m_path = path;
    fill();
    bringToFront(*this);
}

void SuppressedWindow::fill()
{
    // Read before the table is touched, so the old rows stay if reading throws.
    const Suppression suppression = Suppression::read(m_path);
    // Going through zero deletes the old items; the rows must then exist before setItem can place
    // anything in them.
    m_table->setRowCount(0);
    m_table->setRowCount(int(suppression.entries().size()));
    int row = 0;
    for (const Suppression::Entry& entry : suppression.entries()) {
        int column = 0;
        // The order must match the header labels set in the constructor. The table takes ownership
        // of each item.
        for (const QString& text : {entry.address, entry.reason, entry.date, entry.evidence})
            m_table->setItem(row, column++, new QTableWidgetItem(text));
        ++row;
    }
    m_table->resizeColumnsToContents();
}

void SuppressedWindow::onRemoveEntry()
{
    const int row = m_table->currentRow();
    // The current row is -1 when no cell is current, as in an empty table.
    if (row < 0 || m_table->item(row, 0) == nullptr)
        return;
    // Copied out before the question, since fill deletes the table's items.
    const QString address = m_table->item(row, 0)->text();
    if (!Application::prompts().question(QStringLiteral("Remove %1 from the suppressed addresses?").arg(address)))
        return;
    // The file as it is now: another command may have added to it meanwhile.
    Suppression suppression = Suppression::read(m_path);
    // An entry that is already gone from the file causes no write, but the refill below still
    // drops it from the table.
    if (suppression.remove(address))
        suppression.write(m_path);
    fill();
}

void SuppressedWindow::onAddEntry()
{
    const QString address = m_addressEdit->text().trimmed();
    // A rejected text stays in the edit, where it can be corrected.
    if (!addrspec::isAddrSpec(address)) {
        Application::prompts().message(QStringLiteral("Not an address: %1").arg(address));
        return;
    }
    Suppression suppression = Suppression::read(m_path);
    // The entry carries today's date as year-month-day and no evidence. When add returns false the
    // file is not written.
    if (suppression.add(
            Suppression::Entry{address, Suppression::kAddedByHand, QDate::currentDate().toString(Qt::ISODate), {}}))
        suppression.write(m_path);
    // Cleared only after the write, so a write that throws leaves the address in the edit for
    // another try.
    m_addressEdit->clear();
    fill();
}
