#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringList>

class QPlainTextEdit;

// The body lines of a memo as it shows them: one per row of its layout, so
// a line wider than the memo gives one line per wrapped row. The empty row
// after a final line end does not count; an empty memo has no lines. Used
// by everything that sends or prints the message body.
QStringList memoRows(QPlainTextEdit* memo);

// The memo's text as it holds it, in the 8-bit code page: hard line ends
// as CR LF, wrapping adds nothing.
QByteArray memoText(const QPlainTextEdit* memo);

// Puts 8-bit text into the memo; CR LF, a lone CR and a lone LF each end a
// line.
void setMemoText(QPlainTextEdit* memo, QByteArrayView text);
