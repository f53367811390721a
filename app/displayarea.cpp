#include "displayarea.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

DisplayArea::DisplayArea(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    m_showTimer.setSingleShot(true);
    m_showTimer.setInterval(kShowDelayMs);
    connect(&m_showTimer, &QTimer::timeout, this, &DisplayArea::showPending);
}

void DisplayArea::appendLine(const QString& line)
{
    m_pending.append(line);
    if (!m_showTimer.isActive())
        m_showTimer.start();
}

void DisplayArea::clearLines()
{
    m_pending.clear();
    m_showTimer.stop();
    // The SMTP echo clears far more often than lines reach the widget.
    if (!m_empty)
        clear();
    m_empty = true;
}

qsizetype DisplayArea::lineCount() const
{
    return (m_empty ? 0 : document()->blockCount()) + m_pending.size();
}

QStringList DisplayArea::lines() const
{
    QStringList result;
    if (!m_empty)
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            result.append(b.text());
    return result + m_pending;
}

void DisplayArea::appendRolling(const QString& line)
{
    if (lineCount() > kRollingLimit)
        clearLines();
    appendLine(line);
}

void DisplayArea::appendRolling(qsizetype count, const std::function<QString(qsizetype)>& line)
{
    // Find the last clearing, then append only what follows it.
    qsizetype shown = lineCount();
    qsizetype lastClear = -1;
    for (qsizetype i = 0; i < count; ++i) {
        if (shown > kRollingLimit) {
            lastClear = i;
            shown = 0;
        }
        ++shown;
    }
    if (lastClear >= 0)
        clearLines();
    QStringList tail;
    tail.reserve(count - std::max<qsizetype>(lastClear, 0));
    for (qsizetype i = std::max<qsizetype>(lastClear, 0); i < count; ++i)
        tail.append(line(i));
    appendLines(tail);
}

void DisplayArea::appendLines(const QStringList& lines)
{
    m_pending += lines;
    showPending();
}

void DisplayArea::showPending()
{
    m_showTimer.stop();
    if (m_pending.isEmpty())
        return;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    // One edit for the burst: the document tells its change once, and so
    // once to the layout, the scroll bar and accessibility, not once a line.
    cursor.beginEditBlock();
    if (!m_empty)
        cursor.insertBlock();
    cursor.insertText(m_pending.join(QLatin1Char('\n')));
    cursor.endEditBlock();
    m_pending.clear();
    m_empty = false;
    scrollToEnd();
}

void DisplayArea::paintEvent(QPaintEvent* event)
{
    showPending(); // a picture taken at once shows every line
    QPlainTextEdit::paintEvent(event);
}

void DisplayArea::scrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
