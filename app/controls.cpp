/*
 * Turns mouse events into signals: a double-click on an edit, and drag positions from a left press
 * until the next release of whichever button.
 */
#include "controls.h"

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
    // The event's local position is relative to this bar, hence the detour through global
    // coordinates.
    if (m_dragging)
        emit dragged(m_reference->mapFromGlobal(event->globalPosition().toPoint()));
}

void SplitterBar::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
}
