#include "lists/linereader.h"

#include "mailbox/mbxhandler.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void cannotOpen(const QString& path, const char* reason = nullptr)
{
    std::string text = "Cannot open file " + path.toStdString();
    if (reason)
        text += std::string(": ") + reason;
    throw MbxException(text);
}

} // namespace

LineReader::LineReader(const QString& path, bool missingIsEmpty) : m_path(path)
{
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        if (missingIsEmpty && errno == ENOENT) {
            m_ended = m_missing = true;
            return;
        }
        cannotOpen(path);
    }
    struct stat status {};
    if (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(m_fd);
        cannotOpen(path, "not a regular file");
    }
    // A small file (a Maildir's message) needs no more than its size: one
    // byte more lets the read see the end at once.
    m_buffer.resize(qsizetype(std::clamp<off_t>(status.st_size + 1, MinBufferSize, BufferSize)));
}

LineReader::~LineReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool LineReader::fill()
{
    if (m_ended)
        return false;
    if (m_begin > 0) { // keep what is left at the front
        std::memmove(m_buffer.data(), m_buffer.constData() + m_begin, std::size_t(m_end - m_begin));
        m_end -= m_begin;
        m_begin = 0;
    }
    for (;;) {
        const ssize_t got = ::read(m_fd, m_buffer.data() + m_end, std::size_t(m_buffer.size() - m_end));
        if (got > 0) {
            m_end += got;
            return true;
        }
        if (got == 0) {
            m_ended = true;
            return false;
        }
        if (errno != EINTR)
            cannotOpen(m_path);
    }
}

QByteArrayView LineReader::peek(qsizetype size)
{
    while (m_end - m_begin < size && m_end < m_buffer.size() && fill()) {}
    return QByteArrayView(m_buffer.constData() + m_begin, std::min(size, m_end - m_begin));
}

bool LineReader::next(QByteArrayView& piece, bool& startsLine)
{
    for (;;) {
        const char* const begin = m_buffer.constData() + m_begin;
        const qsizetype left = m_end - m_begin;
        const void* const newline = std::memchr(begin, '\n', std::size_t(left));
        // A whole line, or a full buffer without one, or the file's last bytes.
        if (newline || (left > 0 && (left == m_buffer.size() || m_ended))) {
            const qsizetype size = newline ? static_cast<const char*>(newline) - begin + 1 : left;
            piece = QByteArrayView(begin, size);
            startsLine = m_atLineStart;
            m_atLineStart = newline != nullptr;
            m_begin += size;
            return true;
        }
        if (!fill() && m_end == m_begin)
            return false;
    }
}
