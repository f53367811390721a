#include "controls.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// Types a tab for Ctrl+Tab into the memo it watches.
class TabTyper : public QObject {
public:
    explicit TabTyper(QPlainTextEdit* memo) : QObject(memo), m_memo(memo) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::ControlModifier)
            return QObject::eventFilter(watched, event);
        if (event->type() == QEvent::ShortcutOverride) {
            event->accept(); // the key is the memo's, not a shortcut's
            return true;
        }
        if (!m_memo->isReadOnly())
            m_memo->insertPlainText(QStringLiteral("\t"));
        return true;
    }

private:
    QPlainTextEdit* m_memo;
};

} // namespace

DoubleClickEdit::DoubleClickEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent)
{
    setToolTip(text);
    connect(this, &QLineEdit::textChanged, this, [this](const QString& path) { setToolTip(path); });
}

QRect DoubleClickEdit::textRect() const
{
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    // The margin QLineEdit keeps on each side of its text.
    return style()->subElementRect(QStyle::SE_LineEditContents, &panel, this).adjusted(2, 0, -2, 0);
}

QString DoubleClickEdit::shownText() const
{
    if (hasFocus() || echoMode() != QLineEdit::Normal)
        return text();
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, textRect().width());
}

void DoubleClickEdit::paintEvent(QPaintEvent* event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLineEdit::paintEvent(event);
        return;
    }
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
    painter.drawText(textRect(), Qt::AlignLeft | Qt::AlignVCenter, shown);
}

void DoubleClickEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
}

void tabMovesFocus(QPlainTextEdit* memo)
{
    memo->setTabChangesFocus(true);
    memo->installEventFilter(new TabTyper(memo));
}

SplitterBar::SplitterBar(QWidget* reference, QWidget* parent) : QFrame(parent), m_reference(reference)
{
    setCursor(Qt::SplitVCursor);
    setFrameShape(QFrame::StyledPanel);
}

void SplitterBar::mousePressEvent(QMouseEvent* event)
{
    m_dragging = event->button() == Qt::LeftButton;
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event)
{
    // The event's local position is relative to this bar, hence the detour through global
    // coordinates.
    if (m_dragging)
        emit dragged(m_reference->mapFromGlobal(event->globalPosition().toPoint()));
}

void SplitterBar::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}

void FileDropTree::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        emit deletePressed();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void FileDropTree::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void FileDropTree::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void FileDropTree::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    emit dropped(event->mimeData());
}
