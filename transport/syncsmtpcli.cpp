#include "syncsmtpcli.h"

#include "platform/application.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

TSyncSmtpCli::TSyncSmtpCli(QObject* parent, std::unique_ptr<ClientSocket> socket) : TSmtpCli(parent, std::move(socket))
{
    m_wakeUp.setSingleShot(true);
    m_wakeUp.setTimerType(Qt::PreciseTimer);
}

bool TSyncSmtpCli::RunSync(void (TCustomSmtpClient::*request)())
{
    try {
        (this->*request)();
        return WaitForCompletion();
    } catch (...) {
        return false; // a refusal leaves ErrorMessage and LastResponse as they were
    }
}

bool TSyncSmtpCli::WaitForCompletion()
{
    m_timeStop = Timeout > 0 ? QDeadlineTimer(std::chrono::seconds(Timeout)) : QDeadlineTimer(QDeadlineTimer::Forever);
    struct StopWakeUp {
        QTimer& timer;
        ~StopWakeUp() { timer.stop(); }
    } stopWakeUp{m_wakeUp};

    for (;;) {
        if (State() == csReady)
            return RequestResult() == 0;
        if (Application::terminating() || m_timeStop.hasExpired()) {
            AbortFor(426, QStringLiteral("426 Timeout"));
            return false;
        }
        if (!m_timeStop.isForever() && !m_wakeUp.isActive())
            m_wakeUp.start(int(std::max<qint64>(1, m_timeStop.remainingTime())));
        WaitForEvents();
    }
}

// Blocks until at least one event has been handled: no spinning.
void TSyncSmtpCli::WaitForEvents()
{
    if (MultiThreaded)
        QThread::currentThread()->eventDispatcher()->processEvents(QEventLoop::WaitForMoreEvents);
    else
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

bool TSyncSmtpCli::ConnectSync()
{
    return RunSync(&TCustomSmtpClient::Connect);
}
bool TSyncSmtpCli::HeloSync()
{
    return RunSync(&TCustomSmtpClient::Helo);
}
bool TSyncSmtpCli::VrfySync()
{
    return RunSync(&TCustomSmtpClient::Vrfy);
}
bool TSyncSmtpCli::MailFromSync()
{
    return RunSync(&TCustomSmtpClient::MailFrom);
}
bool TSyncSmtpCli::RcptToSync()
{
    return RunSync(&TCustomSmtpClient::RcptTo);
}
bool TSyncSmtpCli::DataSync()
{
    return RunSync(&TCustomSmtpClient::Data);
}
bool TSyncSmtpCli::QuitSync()
{
    return RunSync(&TCustomSmtpClient::Quit);
}
bool TSyncSmtpCli::RsetSync()
{
    return RunSync(&TCustomSmtpClient::Rset);
}
bool TSyncSmtpCli::AbortSync()
{
    return RunSync(&TCustomSmtpClient::Abort);
}
bool TSyncSmtpCli::OpenSessionSync()
{
    return RunSync(&TCustomSmtpClient::OpenSession);
}
bool TSyncSmtpCli::SendMailSync()
{
    return RunSync(&TCustomSmtpClient::SendMail);
}
