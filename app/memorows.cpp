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

MemoRows::MemoRows(QPlainTextEdit* memo) : QObject(memo), m_memo(memo) {}

QStringList MemoRows::rows()
{
    QTextDocument* doc = m_memo->document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    if (doc != m_document || layout != m_layout) {
        if (m_document)
            disconnect(m_document, nullptr, this, nullptr);
        if (m_layout)
            disconnect(m_layout, nullptr, this, nullptr);
        m_document = doc;
        m_layout = layout;
        connect(doc, &QTextDocument::contentsChanged, this, &MemoRows::stale);
        // A new width, font or text option lays the document out again,
        // which the layout announces as an update of the whole area.
        connect(layout, &QAbstractTextDocumentLayout::update, this, &MemoRows::stale);
        m_current = false;
    }
    if (!m_current) {
        m_rows = memoRows(m_memo);
        m_current = true;
    }
    return m_rows;
}
