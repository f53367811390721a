#include "messagefile.h"

MessageText parseMessageFile(const QByteArray& text)
{
    qsizetype end = 0;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n')
        ++end;
    MessageText message{text.left(end), {}};
    if (end == text.size())
        return message; // no line end: a subject alone
    qsizetype bodyStart = end + 1;
    if (text[end] == '\r' && bodyStart < text.size() && text[bodyStart] == '\n')
        ++bodyStart;
    message.body = text.mid(bodyStart);
    return message;
}

QByteArray composeMessageFile(const QByteArray& subject, const QByteArray& body)
{
    return subject + "\r\n" + body;
}
