#pragma once

#include <QElapsedTimer>
#include <QObject>

class QDialog;

// The program's own dialogs on the screen, answered as a user answers them
// once they show: a file dialog is cancelled, a question answered Yes, a
// message box closed with its OK button. The time each dialog stood on the
// screen is kept, so that a benchmark can time a command without the user's
// part of it, and the memory peak starts anew at each answer.
class ShownDialogs : public QObject {
public:
    ShownDialogs();

    int fileDialogsCancelled = 0;
    int boxesAnswered = 0;
    double secondsOnScreen() const { return double(m_nsOnScreen) / 1e9; }
    // The resident size as the program stood at the last answer, its dialog
    // still on the screen.
    qint64 residentAtAnswer() const { return m_residentAtAnswer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void answer(QDialog* dialog, qint64 shownAt);

    QElapsedTimer m_clock;
    qint64 m_nsOnScreen = 0;
    qint64 m_residentAtAnswer = 0;
};
