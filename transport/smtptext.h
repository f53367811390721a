#pragma once

#include <QByteArrayView>
#include <QString>

// Small text rules shared by the SMTP client's commands and headers.
namespace smtptext {

// Leading and trailing characters with codes up to 32 (blanks and control
// characters) removed, as addresses are sent.
QString trimmed(const QString& text);

// True when text could end a command or header line early: it holds a CR,
// an LF or a NUL. Such a text is never sent, so that an address or subject
// cannot smuggle in commands or header lines of its own.
bool breaksLine(const QString& text);

// Copies a body line into the buffer of OnGetData, cut to maxLen bytes and
// NUL-terminated.
void putLine(char* msgLine, int maxLen, QByteArrayView line);

} // namespace smtptext
