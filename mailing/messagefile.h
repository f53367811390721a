#pragma once

#include <QString>
#include <QStringView>

// A message file: the first line is the subject, everything after its line
// end (CR LF, a lone CR or a lone LF) is the body, as typed.
struct MessageText {
    QString subject;
    QString body;
};

MessageText parseMessageFile(QStringView text);

// The subject, CR LF, then the body exactly as given.
QString composeMessageFile(const QString& subject, const QString& body);
