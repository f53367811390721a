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
    connect(&m_showTimer, &QTimer::timeout, this, &DisplayArea::showNow);
}

void DisplayArea::appendLine(const QString& line)
{
    addPending(line);
    showSoon();
}

void DisplayArea::addPending(const QString& line)
{
    if (m_pendingCount > 0)
        m_pending.append(QLatin1Char('\n'));
    m_pending.append(line);
    ++m_pendingCount;
}

void DisplayArea::clearLines()
{
    m_pending.clear();
    m_pendingCount = 0;
    // Emptying the widget at once would repaint it at every clearing; the
    // show already due, if any, keeps its time, so that lines appended and
    // cleared without pause still reach the widget.
    if (!m_empty) {
        m_clearDue = true;
        showSoon();
    }
}

void DisplayArea::showSoon()
{
    if (!m_showTimer.isActive())
        m_showTimer.start();
}

qsizetype DisplayArea::lineCount() const
{
    return (m_empty || m_clearDue ? 0 : document()->blockCount()) + m_pendingCount;
}

QStringList DisplayArea::lines() const
{
    QStringList result;
    if (!m_empty && !m_clearDue)
        for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
            result.append(b.text());
    if (m_pendingCount > 0)
        result += m_pending.split(QLatin1Char('\n'));
    return result;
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
    for (qsizetype i = std::max<qsizetype>(lastClear, 0); i < count; ++i)
        addPending(line(i));
    showSoon();
}

void DisplayArea::appendLines(const QStringList& lines)
{
    for (const QString& line : lines)
        addPending(line);
    showSoon();
}

void DisplayArea::showNow()
{
    m_showTimer.stop();
    if (m_pendingCount == 0 && !m_clearDue)
        return;
    if (m_clearDue && document()->blockCount() > kLargeDocument) {
        // Text removed from a document stays in its buffer until Qt
        // compacts it, which it does not do at every clearing: an area that
        // held a whole Extract kept the text of its lines after each one.
        // An emptied document starts a new buffer; it tells its change once
        // more, at a command's clearing and not at every burst.
        document()->clear();
    }
    QTextCursor cursor(document());
    // One edit for the burst: the document tells its change once, and so
    // once to the layout, the scroll bar and accessibility, not once a line.
    // After a clearing the burst replaces what the widget shows.
    cursor.beginEditBlock();
    if (m_clearDue) {
        cursor.select(QTextCursor::Document);
        cursor.removeSelectedText();
    } else {
        cursor.movePosition(QTextCursor::End);
        if (!m_empty)
            cursor.insertBlock();
    }
    cursor.insertText(m_pending);
    cursor.endEditBlock();
    m_empty = m_pendingCount == 0;
    m_clearDue = false;
    m_pending.clear();
    m_pendingCount = 0;
    m_sinceShown.start();
    scrollToEnd();
}

void DisplayArea::paintEvent(QPaintEvent* event)
{
    // A picture taken at once shows every line. On the screen, the repaint
    // that follows a burst must not bring the next one: lines keep coming
    // while the event loop turns, and each burst would ask for the next
    // repaint; those lines wait for their time.
    if (!isVisible() || !m_sinceShown.isValid() || m_sinceShown.elapsed() >= kShowDelayMs)
        showNow();
    QPlainTextEdit::paintEvent(event);
}

void DisplayArea::scrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
