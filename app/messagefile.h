#pragma once

#include <QByteArray>

// A message file: the first line is the subject, everything after its line
// end (CR LF, a lone CR or a lone LF) is the body, as typed.
struct MessageText {
    QByteArray subject;
    QByteArray body;
};

MessageText parseMessageFile(const QByteArray& text);

// The subject, CR LF, then the body exactly as given.
QByteArray composeMessageFile(const QByteArray& subject, const QByteArray& body);
