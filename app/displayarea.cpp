#include "displayarea.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

DisplayArea::DisplayArea(QWidget* parent) : QPlainTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
}

void DisplayArea::appendLine(const QString& line)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (!m_empty)
        cursor.insertBlock();
    cursor.insertText(line);
    m_empty = false;
    scrollToEnd();
}

void DisplayArea::clearLines()
{
    clear();
    m_empty = true;
}

qsizetype DisplayArea::lineCount() const
{
    return m_empty ? 0 : document()->blockCount();
}

QStringList DisplayArea::lines() const
{
    QStringList result;
    if (m_empty)
        return result;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
        result.append(b.text());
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
    QStringList tail;
    tail.reserve(count - std::max<qsizetype>(lastClear, 0));
    for (qsizetype i = std::max<qsizetype>(lastClear, 0); i < count; ++i)
        tail.append(line(i));
    appendLines(tail);
}

void DisplayArea::appendLines(const QStringList& lines)
{
    if (lines.isEmpty())
        return;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    if (!m_empty)
        cursor.insertBlock();
    cursor.insertText(lines.join(QLatin1Char('\n')));
    m_empty = false;
    scrollToEnd();
}

void DisplayArea::scrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}
