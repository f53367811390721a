#pragma once

#include <QString>
#include <chrono>

class QLabel;

// A label whose text changes far more often than a screen can show, as the
// progress of a run does. While a PacedLabel lives, every text is set at
// once but the label repaints at most once a frame, from the event loop the
// run keeps turning; a repaint always shows the newest text, and the last
// one is shown once the PacedLabel is gone.
class PacedLabel {
public:
    explicit PacedLabel(QLabel* label);
    ~PacedLabel();
    PacedLabel(const PacedLabel&) = delete;
    PacedLabel& operator=(const PacedLabel&) = delete;

    void setText(const QString& text);

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kFrame = std::chrono::milliseconds(16);

    QLabel* m_label;
    Clock::time_point m_nextFrame{};
};
