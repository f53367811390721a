#include "activitylog.h"

#include "app/mainwindow.h"
#include "platform/datetime.h"
#include "platform/error.h"

#include <QDateTime>
#include <QFile>
#include <fcntl.h>
#include <unistd.h>

ActivityLog::ActivityLog(std::function<void(const QString&)> onFailure) : m_onFailure(std::move(onFailure))
{
}

void ActivityLog::setFileName(const QString& fileName)
{
    close();
    m_fileName = fileName;
    m_encodedName = QFile::encodeName(fileName);
}

void ActivityLog::open()
{
    close();
    // Append mode puts every write at the end of the file, also when another
    // program has written to it meanwhile; a missing file is created.
    m_fd = ::open(m_encodedName.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (m_fd < 0 && m_onFailure)
        m_onFailure(QStringLiteral("Can't create log file ") + m_fileName);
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
    // The stamp changes once a second, and a send run writes many lines a
    // second: it is made anew only when the second has changed.
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    if (second != m_stampSecond) {
        m_stamp = datetime::logTimeStamp(QDateTime::fromSecsSinceEpoch(second)).toUtf8();
        m_stampSecond = second;
    }
    QByteArray line = m_stamp;
    line += text.toUtf8();
    line += "\r\n";
    if (::write(m_fd, line.constData(), size_t(line.size())) != line.size())
        throw AppError(QStringLiteral("Stream write error"));
}

// The main window's log operations.

void MainWindow::openLog()
{
    m_log.open();
}

void MainWindow::closeLog()
{
    m_log.close();
}

void MainWindow::writeLog(const QString& text)
{
    m_log.write(text);
}
