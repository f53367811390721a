/*
 * Splits a message file at its first line end and joins the halves again; a subject without line
 * breaks survives both steps, and so does the body.
 */
#include "messagefile.h"

MessageText parseMessageFile(QStringView text)
{
    const auto lineEnd = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
    qsizetype end = 0;
    while (end < text.size() && !lineEnd(text[end]))
        ++end;
    MessageText message{text.left(end).toString(), {}};
    if (end == text.size())
        return message; // no line end: a subject alone
    qsizetype bodyStart = end + 1;
    // CR LF is one line end: "Hi", CR LF, "Text" gives the body "Text", without a leading LF.
    if (text[end] == QLatin1Char('\r') && bodyStart < text.size() && text[bodyStart] == QLatin1Char('\n'))
        ++bodyStart;
    message.body = text.sliced(bodyStart).toString();
    return message;
}

QString composeMessageFile(const QString& subject, const QString& body)
{
    return subject + QLatin1String("\r\n") + body;
}
