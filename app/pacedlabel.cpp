#include "pacedlabel.h"

#include <QLabel>

PacedLabel::PacedLabel(QLabel* label) : m_label(label)
{
    m_label->setUpdatesEnabled(false);
}

PacedLabel::~PacedLabel()
{
    m_label->setUpdatesEnabled(true); // schedules the repaint
}

void PacedLabel::setText(const QString& text)
{
    const auto now = Clock::now();
    const bool paint = now >= m_nextFrame;
    // Updates stay on from one painted text until the next text, so that the
    // event loop turned in between repaints the label once.
    if (!paint)
        m_label->setUpdatesEnabled(false);
    m_label->setText(text);
    if (paint) {
        m_label->setUpdatesEnabled(true); // schedules the repaint
        m_nextFrame = now + kFrame;
    }
}
