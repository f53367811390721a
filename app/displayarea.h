#pragma once

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTimer>
#include <functional>

// The main window's display area: a read-only running report to which
// commands append whole lines. Lines go through appendLine() and
// clearLines(), which keep the line count exact (an empty line counts).
//
// Appended lines reach the widget together, within kShowDelayMs and before
// it is next painted: a send run appends several lines per message and an
// Extract a line for every message without a Subject while they keep the
// event loop turning, and one edit and one repaint for a burst of lines
// costs a fraction of one for each line (and tells accessibility, and so a
// screen reader, once). A clearing reaches the widget the same way, with the
// lines that follow it: the SMTP echo clears the area every few messages.
// lines() and lineCount() always include them; showNow() puts them into the
// widget at a command's end.
class DisplayArea : public QPlainTextEdit {
    Q_OBJECT
public:
    // Loads and the SMTP echo clear the area when it holds more lines.
    static constexpr qsizetype kRollingLimit = 200;
    static constexpr int kShowDelayMs = 50;
    // A clearing of a document with more lines starts it anew.
    static constexpr int kLargeDocument = 4 * kRollingLimit;

    explicit DisplayArea(QWidget* parent = nullptr);

    void appendLine(const QString& line);
    // As appendLine() for each of them in turn.
    void appendLines(const QStringList& lines);
    // Puts the lines still waiting, and a clearing, into the widget at once,
    // in one edit: the end of a command.
    void showNow();
    void clearLines();
    qsizetype lineCount() const;
    QStringList lines() const;

    // Appends a line, first clearing the area when it holds more than
    // kRollingLimit lines.
    void appendRolling(const QString& line);
    // The same as appendRolling() for line(0) .. line(count - 1) in turn,
    // but only the lines still shown at the end are made and reach the
    // widget, as appendLine() would: with the next burst.
    void appendRolling(qsizetype count, const std::function<QString(qsizetype)>& line);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Starts the wait for the next show unless one is due already.
    void showSoon();
    void addPending(const QString& line);
    void scrollToEnd();

    bool m_empty = true;     // the widget shows no line since the start or the last clearing
    bool m_clearDue = false; // the lines the widget shows were cleared
    // Appended, not yet in the widget: the lines joined by line breaks, as
    // they go into the document (one string for a whole Extract's report,
    // not one allocation a line), and how many they are.
    QString m_pending;
    qsizetype m_pendingCount = 0;
    QTimer m_showTimer;
    QElapsedTimer m_sinceShown; // since the last burst reached the widget
};
