#include "pacedlabel.h"

#include <QLabel>

void setCaption(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleDescription(text);
}

PacedLabel::PacedLabel(QLabel* label) : m_label(label)
{
    m_label->setUpdatesEnabled(false);
}

PacedLabel::~PacedLabel()
{
    m_label->setAccessibleDescription(m_label->text());
    m_label->setUpdatesEnabled(true); // schedules the repaint
}

void PacedLabel::fitTo(const QString& widest)
{
    // What the label keeps around its text: frame, contents margins, margin.
    const int around = m_label->width() - m_label->contentsRect().width() + 2 * m_label->margin();
    const int needed = m_label->fontMetrics().horizontalAdvance(widest) + around;
    if (needed > m_label->width())
        m_label->setFixedWidth(needed);
}

void PacedLabel::setText(const QString& text)
{
    const auto now = Clock::now();
    const bool paint = now >= m_nextFrame;
    // Updates stay on from one painted text until the next text, so that the
    // event loop turned in between repaints the label once.
    if (!paint) {
        m_label->setUpdatesEnabled(false);
        m_label->setText(text);
        return;
    }
    setCaption(m_label, text);
    m_label->setUpdatesEnabled(true); // schedules the repaint
    m_nextFrame = now + kFrame;
}
