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
    m_pendingFrame.setSingleShot(true);
    QObject::connect(&m_pendingFrame, &QTimer::timeout, [this] { show(Clock::now()); });
}

PacedLabel::~PacedLabel()
{
    show(Clock::now()); // schedules the repaint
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
    // Updates stay on from one painted text until the next text, so that the
    // event loop turned in between repaints the label once.
    m_label->setUpdatesEnabled(false);
    m_label->setText(text);
    const auto now = Clock::now();
    if (now >= m_nextFrame)
        show(now);
    else if (!m_pendingFrame.isActive())
        m_pendingFrame.start(std::chrono::ceil<std::chrono::milliseconds>(m_nextFrame - now));
}

void PacedLabel::show(Clock::time_point now)
{
    m_pendingFrame.stop();
    m_label->setAccessibleDescription(m_label->text());
    m_label->setUpdatesEnabled(true); // schedules the repaint
    m_nextFrame = now + kFrame;
}
