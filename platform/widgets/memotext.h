#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QPlainTextEdit;

// A memo's text as it holds it, in the 8-bit code page: hard line ends
// as CR LF, wrapping adds nothing.
QByteArray memoText(const QPlainTextEdit* memo);

// Puts 8-bit text into the memo; CR LF, a lone CR and a lone LF each end a
// line. A line end at the very end leaves an empty last line, so that
// memoText gives the text back.
void setMemoText(QPlainTextEdit* memo, QByteArrayView text);
