#include "app/memorows.h"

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
