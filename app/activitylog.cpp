#include "activitylog.h"

#include "app/mainwindow.h"
#include "platform/datetime.h"
#include "platform/error.h"

#include <QDateTime>

ActivityLog::ActivityLog(std::function<void(const QString&)> onFailure) : m_onFailure(std::move(onFailure))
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
    // program has written to it meanwhile; a missing file is created.
    auto file = std::make_unique<QFile>(m_fileName);
    if (!file->open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered)) {
        if (m_onFailure)
            m_onFailure(QStringLiteral("Can't create log file ") + m_fileName);
        return;
    }
    m_file = std::move(file);
}

void ActivityLog::close()
{
    m_file.reset();
}

void ActivityLog::write(const QString& text)
{
    if (!m_file)
        open();
    if (!m_file)
        return;
    QByteArray line = datetime::logTimeStamp(QDateTime::currentDateTime()).toLatin1();
    line += text.toLatin1();
    line += "\r\n";
    if (m_file->write(line) != line.size())
        throw AppError(QStringLiteral("Stream write error"));
}

// The main window's log operations.

void TDozoRodForm::OpenLog()
{
    m_log.open();
}

void TDozoRodForm::CloseLog()
{
    m_log.close();
}

void TDozoRodForm::WriteLog(const QString& text)
{
    m_log.write(text);
}
