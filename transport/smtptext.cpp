#include "smtptext.h"

#include <algorithm>
#include <cstring>

namespace smtptext {

QString trimmed(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    // For all-blank text, begin has already met end, so the result is empty.
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

bool breaksLine(const QString& text)
{
    for (const QChar c : text)
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c.unicode() == 0)
            return true;
    return false;
}

void putLine(char* msgLine, int maxLen, QByteArrayView line)
{
    const qsizetype length = std::min<qsizetype>(line.size(), maxLen);
    if (length > 0) // an empty view may have no data at all, which memcpy must not get
        std::memcpy(msgLine, line.data(), size_t(length));
    msgLine[length] = '\0';
}

} // namespace smtptext
