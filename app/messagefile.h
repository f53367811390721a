#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

// A message file: the first line is the subject, everything after its line
// end (CR LF, a lone CR or a lone LF) is the body, as typed.
struct MessageText {
    QString subject;
    QString body;
};

MessageText parseMessageFile(QStringView text);

// The line, from 1 (the subject's), of the file's first NUL byte; 0 when it
// has none. A NUL cannot go in a message: the subject edit and the client
// end a text at it, so whatever follows on its line would be lost.
qsizetype lineOfFirstNul(QByteArrayView bytes);

// The subject, CR LF, then the body exactly as given.
QString composeMessageFile(const QString& subject, const QString& body);
