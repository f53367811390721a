#pragma once

#include <QString>
#include <QStringView>

class QPlainTextEdit;

// A memo's text as it holds it: hard line ends as CR LF, wrapping adds
// nothing.
QString memoText(const QPlainTextEdit* memo);

// Puts text into the memo; CR LF, a lone CR and a lone LF each end a line.
// A line end at the very end leaves an empty last line, so that memoText
// gives the text back.
void setMemoText(QPlainTextEdit* memo, QStringView text);
