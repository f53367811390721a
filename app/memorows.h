#pragma once

#include <QStringList>

class QPlainTextEdit;

// The body lines of a memo as it shows them: one per row of its layout, so
// a line wider than the memo gives one line per wrapped row. The empty row
// after a final line end does not count; an empty memo has no lines. Used
// by everything that sends or prints the message body.
QStringList memoRows(QPlainTextEdit* memo);
