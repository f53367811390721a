/*
 * Reads a password from the first line of a file after checking the file's type, owner, mode and
 * size. The file is opened first and all checks use the descriptor, which is then handed to QFile
 * for reading. Each failure returns an empty password with the reason in refusal.
 */
#include "cli/passwordfile.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file of exactly this size still passes the check, and the read below uses the same limit.
constexpr qsizetype kMaxPasswordFile = 64 * 1024;

QString refused(const QString& path, const QString& why)
{
    return QStringLiteral("Refusing the password file %1: %2").arg(path, why);
}

} // namespace

PasswordFile readPasswordFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // Opened without following a link, then checked by its descriptor, so
    // the file checked is the file read.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // Kept at once, because later calls may overwrite errno.
        const int error = errno;
        if (error == ELOOP)
            return {{}, refused(path, QStringLiteral("a symbolic link"))};
        return {{}, refused(path, qt_error_string(error))};
    }
    struct stat info {};
    // The first failing check gives the reason. fstat comes first, as the others read what it
    // fills in. Mode 0644 leaves 044 under the group and other bits and is refused; 0600 leaves 0
    // and passes.
    QString why;
    if (::fstat(fd, &info) != 0)
        why = qt_error_string(errno);
    else if (!S_ISREG(info.st_mode))
        why = QStringLiteral("not a regular file");
    else if (info.st_uid != ::geteuid())
        why = QStringLiteral("owned by another user");
    else if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        why = QStringLiteral("others may read it (mode %1); chmod 600 it")
                  .arg(info.st_mode & 07777, 4, 8, QLatin1Char('0'));
    else if (info.st_size > kMaxPasswordFile)
        why = QStringLiteral("larger than a password");
    if (!why.isEmpty()) {
        ::close(fd);
        return {{}, refused(path, why)};
    }
    QFile file;
    // With AutoCloseHandle, QFile closes the descriptor once the open succeeds; until then it must
    // be closed by hand.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {{}, refused(path, file.errorString())};
    }
    const QByteArray bytes = file.read(kMaxPasswordFile);
    qsizetype end = 0;
    // "abc\r\nxyz" stops at 3 and gives "abc"; spaces are kept as part of the password.
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r')
        ++end;
    if (end == 0)
        return {{}, refused(path, QStringLiteral("its first line is empty"))};
    return {QString::fromUtf8(bytes.left(end)), {}};
}
