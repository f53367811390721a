#include "memotext.h"

#include "platform/fileio.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

QStringList memoRows(QPlainTextEdit* memo)
{
    QTextDocument* doc = memo->document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    QStringList rows;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // The layout is lazy: asking for a block's rectangle lays it out at
        // the memo's current width.
        layout->blockBoundingRect(block);
        const QString text = block.text();
        const QTextLayout* lines = block.layout();
        if (lines->lineCount() == 0) {
            rows.append(text);
            continue;
        }
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            QString row = text.mid(line.textStart(), line.textLength());
            if (row.endsWith(QChar::LineSeparator))
                row.chop(1);
            rows.append(row);
        }
    }
    if (doc->lastBlock().text().isEmpty())
        rows.removeLast(); // the empty row after a final line end
    return rows;
}

QByteArray memoText(const QPlainTextEdit* memo)
{
    QString text;
    const QTextDocument* doc = memo->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block != doc->begin())
            text += QLatin1String("\r\n");
        text += block.text();
    }
    // A line separator typed with Shift+Enter ends a line as well.
    text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
    return text.toLatin1();
}

void setMemoText(QPlainTextEdit* memo, QByteArrayView text)
{
    QString plain;
    plain.reserve(text.size());
    bool first = true;
    fileio::forEachLine(text, [&](QByteArrayView line) {
        if (!first)
            plain += QLatin1Char('\n');
        plain += QLatin1String(line.data(), line.size());
        first = false;
    });
    // forEachLine drops the empty line after a final line end; the memo keeps it.
    if (!text.isEmpty() && (text.back() == '\r' || text.back() == '\n'))
        plain += QLatin1Char('\n');
    memo->setPlainText(plain);
}
