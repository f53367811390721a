#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Cuts the server's reply stream into lines, in one fixed buffer.
//
// Received bytes go in after those already held, never more than leaves room
// for a NUL after them; each complete line ends at the first CR LF and is
// handed out without it. A NUL inside a line is handed out as the two
// characters \0: no line is ever passed on holding one.
class ReplyReader {
public:
    static constexpr int BufferSize = 4096;

    enum class Cut {
        Line,     // a whole line was handed out
        NeedMore, // no CR LF yet: wait for more bytes
        TooLong,  // the buffer is full and holds no CR LF: the line can never be cut
    };

    // Calls read(space, room) to copy at most room received bytes to space
    // and return their count (0 or less for none); returns that count.
    template <class Read> int receive(Read&& read)
    {
        char* space = freeSpace();
        const int count = read(space, BufferSize - 1 - m_length);
        added(count);
        return count;
    }

    // The next line, or why there is none. A line refused for TooLong
    // stays held; clear() drops it.
    Cut nextLine(QByteArray& line);

    void clear();
    // Bytes held and not yet handed out as lines.
    int length() const { return m_length - m_start; }

private:
    char* freeSpace();
    void added(int count);

    char m_buffer[BufferSize];
    int m_start = 0; // the held bytes are m_buffer[m_start, m_length)
    int m_length = 0;
    int m_scanned = 0; // held bytes before this index hold no line end
};

// A reply line's code and kind (see parseReplyCode).
struct ReplyCode {
    int code = 0;              // 0 when the line has no digits
    bool continuation = false; // a "-" right after the digits: more lines follow
    qsizetype textAt = 0;      // where the text begins: after the digits and the blank or "-" after them
};

// Leading TAB, LF, CR and blanks are skipped; one "+" or "-" sign may come
// before the decimal digits; the character right after the digits decides
// the kind. A code too large for its type stops growing.
ReplyCode parseReplyCode(QByteArrayView line);

// The enhanced status code a reply's text begins with (RFC 3463, given as
// RFC 2034 says: "5.1.1 …"), or an empty text when there is none. Its
// class must be the first digit of the reply's code.
QByteArrayView enhancedStatus(QByteArrayView text, int code);
