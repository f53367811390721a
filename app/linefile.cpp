#include "app/linefile.h"

#include "platform/fileio.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace linefile {

QString read(const QString& path, const QByteArrayList& headings, const std::function<void(QByteArrayView)>& line)
{
    const fileio::DataFile opened = fileio::openDataFile(path, fileio::DataAccess::Read);
    if (opened.fd < 0)
        return opened.error == ENOENT ? QString() : opened.refusal;
    QFile file;
    if (!file.open(opened.fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(opened.fd);
        return fileio::cannotUse(path, file.errorString());
    }
    QByteArray buffer(kMaxLineLength + 1, Qt::Uninitialized);
    bool headingRead = false;
    bool passingOver = false; // the rest of a line too long to be ours
    for (;;) {
        const qint64 got = file.readLine(buffer.data(), buffer.size());
        if (got <= 0)
            break;
        const bool whole = buffer[got - 1] == '\n';
        if (passingOver || !whole) {
            // Too long, or the last line cut short by the end of a program:
            // the address it holds may be cut too.
            passingOver = !whole;
            if (!headingRead)
                return fileio::cannotUse(path, QStringLiteral("not written by this program"));
            continue;
        }
        const QByteArrayView text(buffer.constData(), got - 1);
        if (!headingRead) {
            if (!headings.contains(text))
                return fileio::cannotUse(path, QStringLiteral("not written by this program"));
            headingRead = true;
            continue;
        }
        line(text);
    }
    return file.error() == QFileDevice::NoError ? QString() : fileio::cannotUse(path, file.errorString());
}

namespace {

// Where the last line end is, looked for from the end back in pieces.
off_t endOfLastWholeLine(int fd, off_t size)
{
    char piece[4096];
    for (off_t end = size; end > 0;) {
        const off_t start = std::max<off_t>(0, end - off_t(sizeof piece));
        const ssize_t got = ::pread(fd, piece, size_t(end - start), start);
        if (got <= 0)
            return size; // unreadable: left as it is
        for (ssize_t i = got - 1; i >= 0; --i)
            if (piece[i] == '\n')
                return start + i + 1;
        end = start;
    }
    return 0;
}

} // namespace

QString openToAppend(QFile& file, const QString& path, const QByteArray& heading, bool startAfresh)
{
    file.close();
    const fileio::DataFile opened = fileio::openDataFile(path, fileio::DataAccess::Append);
    if (opened.fd < 0)
        return opened.refusal;
    struct stat info {};
    off_t size = ::fstat(opened.fd, &info) == 0 ? info.st_size : 0;
    if (startAfresh)
        size = 0;
    else if (size > 0)
        size = endOfLastWholeLine(opened.fd, size);
    if (size != info.st_size && ::ftruncate(opened.fd, size) != 0) {
        const int error = errno;
        ::close(opened.fd);
        return fileio::cannotUse(path, qt_error_string(error));
    }
    if (!file.open(opened.fd, QIODevice::WriteOnly | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        ::close(opened.fd);
        return fileio::cannotUse(path, file.errorString());
    }
    if (size == 0 && !(file.write(heading + '\n') == heading.size() + 1 && file.flush())) {
        file.close();
        return QStringLiteral("Stream write error: ") + path;
    }
    return QString();
}

} // namespace linefile
