#include "activitylog.h"

#include "platform/datetime.h"
#include "platform/fileio.h"

#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <unistd.h>

ActivityLog::ActivityLog(std::function<void(const QString&)> onFailure,
                         std::function<void(const QString&)> onWriteFailure)
    : m_onFailure(std::move(onFailure)),
      m_onWriteFailure(std::move(onWriteFailure)),
      m_stamp([](const QDateTime& moment) { return datetime::logTimeStamp(moment).toUtf8(); })
{
}

void ActivityLog::setFileName(const QString& fileName)
{
    close();
    m_fileName = fileName;
}

void ActivityLog::open()
{
    close();
    // Append mode puts every write at the end of the file, also when another
    // program has written to it meanwhile; a missing file is created. As
    // every file of the data folder, never through a symbolic link, never
    // a FIFO or a device.
    const fileio::DataFile opened = fileio::openDataFile(m_fileName, fileio::DataAccess::Append);
    m_fd = opened.fd;
    if (m_fd < 0 && m_onFailure)
        m_onFailure(opened.symbolicLink || opened.notRegular ? opened.refusal
                                                             : QStringLiteral("Can't create log file ") + m_fileName);
}

void ActivityLog::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void ActivityLog::write(const QString& text)
{
    if (m_fd < 0)
        open();
    if (m_fd < 0)
        return;
    QByteArray line = m_stamp.now();
    line += text.toUtf8();
    line += "\r\n";
    const char* from = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(m_fd, from, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            writeFailed(written < 0 ? errno : ENOSPC);
            return;
        }
        from += written;
        left -= written;
    }
    m_writeFailureReported = false;
}

// A log that cannot be written must not end what was being logged: the
// line is lost, and the user is told once, not at every line of a run.
void ActivityLog::writeFailed(int error)
{
    if (m_writeFailureReported)
        return;
    m_writeFailureReported = true;
    if (m_onWriteFailure)
        m_onWriteFailure(QStringLiteral("Cannot write to the log file %1: %2").arg(m_fileName, qt_error_string(error)));
}
