#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QAbstractTextDocumentLayout;
class QPlainTextEdit;
class QTextDocument;

// The body lines of a memo as it shows them: one per row of its layout, so
// a line wider than the memo gives one line per wrapped row. The empty row
// after a final line end does not count; an empty memo has no lines. Used
// by everything that sends or prints the message body.
QStringList memoRows(QPlainTextEdit* memo);

// memoRows() of one memo, read again only when they may have changed: after
// an edit of the text or anything that lays the memo out anew (its width,
// font, wrapping or tab stops), or when the memo has another document. A
// send run asks for the rows of every message.
class MemoRows : public QObject {
public:
    explicit MemoRows(QPlainTextEdit* memo);

    QStringList rows();

private:
    void stale() { m_current = false; }

    QPlainTextEdit* m_memo;
    QPointer<QTextDocument> m_document;
    QPointer<QAbstractTextDocumentLayout> m_layout;
    bool m_current = false;
    QStringList m_rows;
};
