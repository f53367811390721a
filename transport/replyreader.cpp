/*
 * Bytes enter through receive(), which has freeSpace() close the gap left by lines already cut,
 * and leave through nextLine(), called until it stops answering Line. parseReplyCode() then reads
 * a cut line and keeps no state.
 */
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
    while (i < size && line[i] >= '0' && line[i] <= '9') {
        // Further digits are skipped, not added: 123456789 gives 12345678, and the character after
        // the 9 still decides the kind.
        if (reply.code <= largest / 10)
            reply.code = reply.code * 10 + (line[i] - '0');
        ++i;
    }
    if (negative)
        reply.code = -reply.code;
    // "250-SIZE" gives 250 with more to follow, "250 OK" ends the reply.
    reply.continuation = i < size && line[i] == '-';
    return reply;
}
