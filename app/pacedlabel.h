#pragma once

#include <QString>
#include <QTimer>
#include <chrono>

class QLabel;

// Sets a label's caption and what accessibility reports of it (the
// description; the name says what the label is).
void setCaption(QLabel* label, const QString& text);

// A label whose text changes far more often than a screen can show, as the
// progress of a run does. While a PacedLabel lives, every text is set at
// once but the label repaints, and tells accessibility of its caption, at
// most once a frame, from the event loop the run keeps turning. The newest
// text always reaches the screen: one that comes within a frame of the last
// painted one is painted when its frame comes, also when no other text
// follows (as during a wait); the last one is shown and told once the
// PacedLabel is gone.
class PacedLabel {
public:
    explicit PacedLabel(QLabel* label);
    ~PacedLabel();
    PacedLabel(const PacedLabel&) = delete;
    PacedLabel& operator=(const PacedLabel&) = delete;

    // Widens the label, if need be, so that widest shows whole: the label
    // keeps one width for a whole run, so that a new caption never lays out
    // the row it stands in again.
    void fitTo(const QString& widest);
    void setText(const QString& text);

private:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kFrame = std::chrono::milliseconds(16);

    // Lets the label paint the text it holds, and tell it.
    void show(Clock::time_point now);

    QLabel* m_label;
    Clock::time_point m_nextFrame{};
    QTimer m_pendingFrame; // runs while a text waits for its frame
};
