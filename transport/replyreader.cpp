#include "replyreader.h"

#include <cstring>

char* ReplyReader::freeSpace()
{
    // Held bytes move to the front only when more room is wanted.
    if (m_start > 0) {
        std::memmove(m_buffer, m_buffer + m_start, size_t(m_length - m_start));
        m_length -= m_start;
        m_scanned -= m_start;
        m_start = 0;
    }
    return m_buffer + m_length;
}

void ReplyReader::added(int count)
{
    if (count <= 0)
        return;
    m_length += count;
    m_buffer[m_length] = '\0';
}

ReplyReader::Cut ReplyReader::nextLine(QByteArray& line)
{
    const char* const begin = m_buffer + m_start;
    const char* const end = m_buffer + m_length;
    // Starts at least one byte in, so lf[-1] stays within the held bytes. A CR that ended the
    // previous batch is still found when its LF arrives first in the next.
    const char* from = m_buffer + (m_scanned > m_start + 1 ? m_scanned : m_start + 1);
    while (from < end) {
        const char* lf = static_cast<const char*>(std::memchr(from, '\n', size_t(end - from)));
        if (!lf)
            break;
        if (lf[-1] == '\r') {
            const qsizetype size = lf - 1 - begin;
            line.resize(size); // reuses the storage of the line before
            std::memcpy(line.data(), begin, size_t(size));
            if (std::memchr(begin, '\0', size_t(size)))
                line.replace('\0', QByteArrayView("\\0"));
            m_start = int(lf + 1 - m_buffer);
            m_scanned = m_start;
            return Cut::Line;
        }
        from = lf + 1;
    }
    m_scanned = m_length;
    // Full means 4095 held bytes, as the last place is kept for the NUL.
    return m_length - m_start >= BufferSize - 1 ? Cut::TooLong : Cut::NeedMore;
}

void ReplyReader::clear()
{
    m_start = m_length = m_scanned = 0;
    m_buffer[0] = '\0';
}

ReplyCode parseReplyCode(QByteArrayView line)
{
    constexpr int largest = 99999999;
    ReplyCode reply;
    qsizetype i = 0;
    const qsizetype size = line.size();
    while (i < size && (line[i] == '\t' || line[i] == '\n' || line[i] == '\r' || line[i] == ' '))
        ++i;
    bool negative = false;
    if (i < size && (line[i] == '+' || line[i] == '-')) {
        negative = line[i] == '-';
        ++i;
    }
    const qsizetype digitsAt = i;
    while (i < size && line[i] >= '0' && line[i] <= '9') {
        if (reply.code <= largest / 10)
            reply.code = reply.code * 10 + (line[i] - '0');
        ++i;
    }
    if (negative)
        reply.code = -reply.code;
    reply.continuation = i < size && line[i] == '-';
    reply.textAt = i > digitsAt && i < size && (line[i] == ' ' || line[i] == '-') ? i + 1 : i;
    return reply;
}

QByteArrayView enhancedStatus(QByteArrayView text, int code)
{
    const auto digits = [&text](qsizetype at) {
        qsizetype end = at;
        while (end < text.size() && end - at < 3 && text[end] >= '0' && text[end] <= '9')
            ++end;
        return end - at;
    };
    const int codeClass = code / 100;
    if ((codeClass != 2 && codeClass != 4 && codeClass != 5) || text.size() < 5 || text[0] != char('0' + codeClass)
        || text[1] != '.')
        return {};
    const qsizetype subject = digits(2);
    if (subject == 0 || 2 + subject >= text.size() || text[2 + subject] != '.')
        return {};
    const qsizetype detailAt = 3 + subject;
    const qsizetype end = detailAt + digits(detailAt);
    if (end == detailAt || (end < text.size() && text[end] != ' '))
        return {};
    return text.first(end);
}
