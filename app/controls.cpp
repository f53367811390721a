#include "controls.h"

#include <QMimeData>
#include <QMouseEvent>

void DoubleClickEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    QLineEdit::mouseDoubleClickEvent(event);
    emit doubleClicked();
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
    if (m_dragging)
        emit dragged(m_reference->mapFromGlobal(event->globalPosition().toPoint()));
}

void SplitterBar::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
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
