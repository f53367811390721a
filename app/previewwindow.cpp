#include "app/previewwindow.h"

#include "app/attachmentlist.h"
#include "platform/guard.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/offlinebrowser.h"

#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

template <class T> T* named(T* control, const char* objectName, const QString& accessibleName)
{
    control->setObjectName(QString::fromLatin1(objectName));
    control->setAccessibleName(accessibleName);
    return control;
}

QLineEdit* shownLine(QWidget* parent, const char* objectName, const QString& accessibleName)
{
    auto* edit = named(new QLineEdit(parent), objectName, accessibleName);
    edit->setReadOnly(true);
    return edit;
}

// A label that names its buddy and gives it its mnemonic.
QLabel* labelFor(QWidget* parent, const QString& caption, QWidget* buddy)
{
    auto* label = new QLabel(caption, parent);
    label->setAccessibleName(spokenCaption(caption));
    label->setBuddy(buddy);
    return label;
}

} // namespace

PreviewWindow::PreviewWindow(MessagePreview& preview, QWidget* parent) : QWidget(parent), m_preview(preview)
{
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(QStringLiteral("Preview"));
    setAccessibleName(QStringLiteral("Preview"));
    resize(640, 560);

    m_previousButton = named(new QToolButton(this), "PreviewPreviousButton", QStringLiteral("Previous Recipient"));
    m_previousButton->setText(QStringLiteral("\u25C0"));
    m_previousButton->setToolTip(QStringLiteral("Previous Recipient (Alt+Left)"));
    m_previousButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    m_addressEdit = named(new QLineEdit(this), "PreviewAddressEdit", QStringLiteral("Recipient"));
    m_addressEdit->setPlaceholderText(QStringLiteral("Type an address of the list and press Enter"));
    m_nextButton = named(new QToolButton(this), "PreviewNextButton", QStringLiteral("Next Recipient"));
    m_nextButton->setText(QStringLiteral("\u25B6"));
    m_nextButton->setToolTip(QStringLiteral("Next Recipient (Alt+Right)"));
    m_nextButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    m_positionLabel = named(new QLabel(this), "PreviewPositionLabel", QStringLiteral("Position"));
    m_sendTestButton = named(new QPushButton(QStringLiteral("Send &Test"), this), "PreviewSendTestButton",
                             QStringLiteral("Send Test"));
    auto* navigation = new QHBoxLayout;
    navigation->addWidget(labelFor(this, QStringLiteral("&Recipient"), m_addressEdit));
    navigation->addWidget(m_previousButton);
    navigation->addWidget(m_addressEdit, 1);
    navigation->addWidget(m_nextButton);
    navigation->addWidget(m_positionLabel);
    navigation->addWidget(m_sendTestButton);

    m_refusalLabel = named(new QLabel(this), "PreviewRefusalLabel", QStringLiteral("Refusal"));
    m_refusalLabel->setWordWrap(true);
    m_refusalLabel->setTextFormat(Qt::PlainText);
    m_refusalLabel->setStyleSheet(QStringLiteral("color: #b00000"));
    m_refusalLabel->hide();

    auto* message = new QWidget(this);
    m_fromEdit = shownLine(message, "PreviewFromEdit", QStringLiteral("From"));
    m_toEdit = shownLine(message, "PreviewToEdit", QStringLiteral("To"));
    m_subjectEdit = shownLine(message, "PreviewSubjectEdit", QStringLiteral("Subject"));
    m_textView = named(new QPlainTextEdit(message), "PreviewTextView", QStringLiteral("Text"));
    m_textView->setReadOnly(true);
    m_attachmentView = named(new QTreeWidget(message), "PreviewAttachmentView", QStringLiteral("Attachments"));
    m_attachmentView->setHeaderLabels({QStringLiteral("Attachment"), QStringLiteral("Size")});
    m_attachmentView->setRootIsDecorated(false);
    m_attachmentView->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_attachmentView->setMaximumHeight(100);
    auto* fields = new QFormLayout(message);
    fields->addRow(labelFor(message, QStringLiteral("&From"), m_fromEdit), m_fromEdit);
    fields->addRow(labelFor(message, QStringLiteral("T&o"), m_toEdit), m_toEdit);
    fields->addRow(labelFor(message, QStringLiteral("&Subject"), m_subjectEdit), m_subjectEdit);
    fields->addRow(labelFor(message, QStringLiteral("Te&xt"), m_textView), m_textView);
    fields->addRow(labelFor(message, QStringLiteral("&Attachments"), m_attachmentView), m_attachmentView);

    m_sourceView = named(new QPlainTextEdit(this), "PreviewSourceView", QStringLiteral("Source"));
    m_sourceView->setReadOnly(true);
    m_sourceView->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_sourceView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    m_htmlView = named(new OfflineBrowser(this), "PreviewHtmlView", QStringLiteral("HTML"));

    m_tabs = named(new QTabWidget(this), "PreviewTabs", QStringLiteral("Message and Source"));
    m_tabs->addTab(message, QStringLiteral("&Message"));
    m_tabs->addTab(m_htmlView, QStringLiteral("&HTML"));
    m_tabs->addTab(m_sourceView, QStringLiteral("So&urce"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(navigation);
    layout->addWidget(m_refusalLabel);
    layout->addWidget(m_tabs, 1);

    connect(m_previousButton, &QAbstractButton::clicked, this, guarded([this] { showRow(m_row - 1); }));
    connect(m_nextButton, &QAbstractButton::clicked, this, guarded([this] { showRow(m_row + 1); }));
    connect(m_addressEdit, &QLineEdit::returnPressed, this, guarded([this] { showAddress(m_addressEdit->text()); }));
    connect(m_sendTestButton, &QAbstractButton::clicked, this, guarded([this] {
                if (m_sendTest && m_row >= 0)
                    m_sendTest(m_row);
            }));
}

void PreviewWindow::showRow(qsizetype index)
{
    m_preview.refresh();
    const qsizetype count = m_preview.count();
    if (count == 0) {
        showNothing(QStringLiteral("List is empty"));
        return;
    }
    m_row = std::clamp<qsizetype>(index, 0, count - 1);
    showShown(m_preview.at(m_row));
}

void PreviewWindow::showAddress(const QString& address)
{
    m_preview.refresh();
    const qsizetype row = m_preview.find(address);
    if (row < 0) {
        showNothing(QStringLiteral("%1 is not in the list").arg(address.trimmed()));
        m_addressEdit->setText(address.trimmed());
        return;
    }
    m_row = row;
    showShown(m_preview.at(m_row));
}

void PreviewWindow::showShown(const MessagePreview::Shown& shown)
{
    m_addressEdit->setText(shown.address);
    m_positionLabel->setText(QStringLiteral("%1 of %2").arg(m_row + 1).arg(m_preview.count()));
    m_refusalLabel->setText(shown.refusal);
    m_refusalLabel->setVisible(!shown.refusal.isEmpty());
    m_fromEdit->setText(shown.message.from);
    m_toEdit->setText(shown.address);
    m_subjectEdit->setText(shown.message.subject);
    m_textView->setPlainText(shown.message.bodyRows.join(QLatin1Char('\n')));
    m_attachmentView->clear();
    for (const QString& file : shown.message.attachments)
        m_attachmentView->addTopLevelItem(new QTreeWidgetItem({file, AttachmentList::sizeText(file)}));
    m_source = shown.source;
    // The bytes as they go, each CR LF a line of the view.
    m_sourceView->setPlainText(QString::fromUtf8(m_source).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    showHtml(shown.html);
    updateButtons();
}

void PreviewWindow::showNothing(const QString& why)
{
    m_row = -1;
    m_source.clear();
    m_positionLabel->setText(QStringLiteral("0 of %1").arg(m_preview.count()));
    m_refusalLabel->setText(why);
    m_refusalLabel->show();
    for (QLineEdit* edit : {m_fromEdit, m_toEdit, m_subjectEdit})
        edit->clear();
    m_textView->clear();
    m_attachmentView->clear();
    m_sourceView->clear();
    showHtml({});
    updateButtons();
}

// A plain-text message has no HTML part: its tab is off.
void PreviewWindow::showHtml(const QByteArray& html)
{
    m_html = html;
    m_htmlView->setHtml(QString::fromUtf8(m_html));
    m_tabs->setTabEnabled(m_tabs->indexOf(m_htmlView), !m_html.isEmpty());
}

void PreviewWindow::updateButtons()
{
    const qsizetype count = m_preview.count();
    m_previousButton->setEnabled(m_row > 0);
    m_nextButton->setEnabled(m_row >= 0 ? m_row + 1 < count : count > 0);
    m_sendTestButton->setEnabled(m_row >= 0);
}
