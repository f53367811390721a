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
    // CR LF counts as one end: in "a\r\nb" bodyStart goes from 2 to 3, so the body is "b", not
    // "\nb".
    if (text[end] == QLatin1Char('\r') && bodyStart < text.size() && text[bodyStart] == QLatin1Char('\n'))
        ++bodyStart;
    message.body = text.sliced(bodyStart).toString();
    return message;
}

qsizetype lineOfFirstNul(QByteArrayView bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    if (nul < 0)
        return 0;
    qsizetype line = 1;
    for (qsizetype i = 0; i < nul; ++i) {
        // CR LF, a lone CR and a lone LF each end a line.
        if (bytes[i] == '\n' || (bytes[i] == '\r' && bytes[i + 1] != '\n'))
            ++line;
    }
    return line;
}

QString composeMessageFile(const QString& subject, const QString& body)
{
    return subject + QLatin1String("\r\n") + body;
}
