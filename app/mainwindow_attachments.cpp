// The attachment list beside the message: Add…, Remove (or Delete), files
// dropped on it, and names typed over (merge fields allowed). Each row shows a name
// and its size; the list itself is app/attachmentlist's.
#include "mainwindow.h"

#include "app/controls.h"
#include "platform/application.h"
#include "platform/guard.h"
#include "platform/prompts.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>

QWidget* MainWindow::createAttachmentPanel(QWidget* parent)
{
    auto* panel = new QWidget(parent);
    attachmentView = new FileDropTree(panel);
    attachmentView->setObjectName(QStringLiteral("AttachmentList"));
    attachmentView->setAccessibleName(QStringLiteral("Attachments"));
    attachmentView->setHeaderLabels({QStringLiteral("Attachment"), QStringLiteral("Size")});
    attachmentView->setRootIsDecorated(false);
    attachmentView->setAcceptDrops(true);
    attachmentView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    attachmentView->header()->setAccessibleName(QStringLiteral("Attachment columns"));
    attachmentView->header()->setStretchLastSection(false);
    attachmentView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    attachmentView->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    addAttachmentButton = new QPushButton(QStringLiteral("Add\u2026"), panel);
    addAttachmentButton->setObjectName(QStringLiteral("AddAttachmentButton"));
    addAttachmentButton->setAccessibleName(QStringLiteral("Add attachment"));
    removeAttachmentButton = new QPushButton(QStringLiteral("Remove"), panel);
    removeAttachmentButton->setObjectName(QStringLiteral("RemoveAttachmentButton"));
    removeAttachmentButton->setAccessibleName(QStringLiteral("Remove attachment"));

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(2);
    buttons->addWidget(addAttachmentButton);
    buttons->addWidget(removeAttachmentButton);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(attachmentView, 1);
    layout->addLayout(buttons);

    connect(addAttachmentButton, &QAbstractButton::clicked, this, guarded([this] { onAddAttachment(); }));
    connect(removeAttachmentButton, &QAbstractButton::clicked, this, guarded([this] { onRemoveAttachment(); }));
    connect(attachmentView, &FileDropTree::deletePressed, this, guarded([this] { onRemoveAttachment(); }));
    connect(attachmentView, &FileDropTree::dropped, this, [this](const QMimeData* dropped) {
        runGuarded([&] {
            m_attachments.addDropped(*dropped);
            showAttachments();
        });
    });
    connect(attachmentView, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int) {
        runGuarded([&] {
            m_attachments.rename(attachmentView->indexOfTopLevelItem(item), item->text(0));
            showAttachments();
        });
    });
    return panel;
}

void MainWindow::onAddAttachment()
{
    FileDialogOptions options{QStringLiteral("Skyvane Mailer - Add attachment"),
                              QStringLiteral("All files (*)|*"),
                              QString(),
                              QString(),
                              QString(),
                              true};
    const QString file = Application::prompts().openFile(options);
    if (file.isEmpty())
        return;
    m_attachments.add(file);
    showAttachments();
}

void MainWindow::onRemoveAttachment()
{
    m_attachments.removeAt(attachmentView->indexOfTopLevelItem(attachmentView->currentItem()));
    showAttachments();
}

// The rows anew from the list: a name and its size each.
void MainWindow::showAttachments()
{
    const QSignalBlocker quiet(attachmentView); // filling is no edit
    attachmentView->clear();
    for (const QString& name : m_attachments.names()) {
        auto* item = new QTreeWidgetItem(attachmentView, {name, AttachmentList::sizeText(name)});
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        item->setToolTip(0, name);
    }
    removeAttachmentButton->setEnabled(!m_attachments.names().isEmpty());
}
