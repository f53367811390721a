#include "fileio.h"

#include "error.h"

#include <QFile>
#include <QSaveFile>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fileio {

namespace {

AppError cannotOpen(const QString& path, const QString& reason = QString())
{
    const QString text = withFileName("Cannot open file %s", path);
    return AppError(reason.isEmpty() ? text : text + QStringLiteral(": ") + reason);
}

FileTooLargeError tooLarge(const QString& path, qsizetype maxSize)
{
    constexpr qsizetype kMB = 1 << 20;
    const QString bound = maxSize % kMB == 0 ? QString::number(maxSize / kMB) + QStringLiteral(" MB")
                                             : QString::number(maxSize) + QStringLiteral(" bytes");
    return FileTooLargeError(withFileName("Cannot open file %s", path) + QStringLiteral(": larger than ") + bound);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

// The bytes of the open regular file fd: at most maxSize of them.
QByteArray readOpened(int fd, const QString& path, qsizetype maxSize)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        throw cannotOpen(path);
    if (info.st_size > maxSize)
        throw tooLarge(path, maxSize);
    // The file as fstat saw it is read into a buffer of just that size; a
    // file that has grown since goes on in small pieces, never beyond the
    // bound, so an ordinary read holds the file once and no more.
    QByteArray data(qsizetype(info.st_size), Qt::Uninitialized);
    qsizetype size = 0;
    const auto readSome = [&](char* into, size_t room) {
        for (;;) {
            const ssize_t got = ::read(fd, into, room);
            if (got >= 0)
                return qsizetype(got);
            if (errno != EINTR)
                throw cannotOpen(path);
        }
    };
    while (size < data.size()) {
        const qsizetype got = readSome(data.data() + size, size_t(data.size() - size));
        if (got == 0)
            break; // shorter than it was
        size += got;
    }
    data.resize(size);
    char more[4096];
    while (const qsizetype got = readSome(more, sizeof more)) {
        if (size + got > maxSize)
            throw tooLarge(path, maxSize);
        data.append(more, got);
        size += got;
    }
    return data;
}

bool isSymbolicLink(const QByteArray& name)
{
    struct stat info {};
    return ::lstat(name.constData(), &info) == 0 && S_ISLNK(info.st_mode);
}

} // namespace

QByteArray readFile(const QString& path, qsizetype maxSize)
{
    // Opened without waiting: open(2) of a FIFO would otherwise wait for a
    // writer. What the descriptor is, is asked of the descriptor itself, so
    // the file cannot be swapped between the check and the read.
    const Descriptor fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0)
        throw cannotOpen(path);
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        throw cannotOpen(path);
    if (!S_ISREG(info.st_mode))
        throw cannotOpen(path, QStringLiteral("not a regular file"));
    return readOpened(fd.get(), path, maxSize);
}

QString cannotUse(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot use ") + path + QStringLiteral(": ") + reason;
}

DataFile openDataFile(const QString& path, DataAccess access)
{
    const QByteArray name = QFile::encodeName(path);
    int flags = O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    switch (access) {
    case DataAccess::Read: flags |= O_RDONLY; break;
    case DataAccess::Append: flags |= O_RDWR | O_APPEND | O_CREAT; break;
    case DataAccess::CreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL; break;
    }
    DataFile file;
    file.fd = ::open(name.constData(), flags, 0666);
    if (file.fd < 0) {
        file.error = errno;
        // O_NOFOLLOW says ELOOP for a link; O_EXCL says EEXIST for any name
        // taken, a dangling link too. A FIFO without a reader refuses a
        // writer that will not wait with ENXIO.
        file.symbolicLink = file.error == ELOOP || (file.error == EEXIST && isSymbolicLink(name));
        file.notRegular = file.error == ENXIO;
        file.refusal = cannotUse(path,
                                 file.symbolicLink     ? QStringLiteral("a symbolic link")
                                     : file.notRegular ? QStringLiteral("not a regular file")
                                                       : qt_error_string(file.error));
        return file;
    }
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(file.fd);
        file.fd = -1;
        file.error = EINVAL;
        file.notRegular = true;
        file.refusal = cannotUse(path, QStringLiteral("not a regular file"));
    }
    return file;
}

QString dataFolderRefusal(const QString& folder)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0)
        return cannotUse(folder, qt_error_string(errno));
    if (S_ISLNK(info.st_mode))
        return cannotUse(folder, QStringLiteral("a symbolic link"));
    if (!S_ISDIR(info.st_mode))
        return cannotUse(folder, QStringLiteral("not a folder"));
    return QString();
}

QByteArray readDataFile(const QString& path, qsizetype maxSize)
{
    const DataFile file = openDataFile(path, DataAccess::Read);
    if (file.fd < 0 && file.error == ENOENT)
        return QByteArray();
    if (file.fd < 0)
        throw AppError(file.refusal);
    const Descriptor fd(file.fd);
    return readOpened(fd.get(), path, maxSize);
}

SaveStream::SaveStream(const QString& path) : m_file(path)
{
    if (!m_file.open(QIODevice::WriteOnly))
        throw AppError(withFileName("Cannot create file %s", path));
}

void SaveStream::write(QByteArrayView data)
{
    if (m_file.write(data.data(), data.size()) != data.size())
        throw AppError(QStringLiteral("Stream write error"));
}

void SaveStream::commit()
{
    // commit() alone lets a short write that was still buffered pass, and
    // renames the cut file over the target; flush() reports it.
    if (!m_file.flush() || !m_file.commit())
        throw AppError(QStringLiteral("Stream write error"));
}

void saveFile(const QString& path, const QByteArray& data)
{
    SaveStream file(path);
    file.write(data);
    file.commit();
}

QList<QByteArray> splitLines(const QByteArray& text)
{
    QList<QByteArray> lines;
    forEachLine(text, [&](QByteArrayView line) { lines.append(line.toByteArray()); });
    return lines;
}

QStringList splitLines(QStringView text)
{
    QStringList lines;
    forEachLine(text, [&](QStringView line) { lines.append(line.toString()); });
    return lines;
}

QByteArray joinLines(const QList<QByteArray>& lines)
{
    qsizetype size = 0;
    for (const QByteArray& line : lines)
        size += line.size() + 2;
    QByteArray text;
    text.reserve(size);
    for (const QByteArray& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

} // namespace fileio
