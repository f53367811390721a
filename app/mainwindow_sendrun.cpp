// The send run's view of the main window, and the two buttons that drive
// it: "Send Emails" and the abort button.
#include "mainwindow.h"

#include "app/controls.h"
#include "app/displayarea.h"
#include "app/pacedlabel.h"
#include "app/runendnotice.h"
#include "app/setupwindow.h"
#include "mailing/listrow.h"
#include "platform/application.h"
#include "platform/guard.h"
#include "platform/prompts.h"
#include "transport/syncsmtpcli.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>
#include <optional>
#include <utility>

class MainWindow::SendRunView : public SendRunWindow {
public:
    explicit SendRunView(MainWindow& window) : m_window(window) {}

    qsizetype addressCount() override { return m_window.addressList.count(); }
    QString address(qsizetype index) override { return m_window.addressList.text(index); }

    QString fromAddress() override { return m_window.fromEdit->text(); }
    QString subject() override { return m_window.subjectEdit->text(); }
    QString signOn() override { return m_window.signOnEdit->text(); }
    QStringList bodyRows() override { return m_window.bodyLines(); }
    MessageFormat messageFormat() override { return m_window.messageFormat(); }
    QStringList attachmentPaths() override { return m_window.m_attachments.names(); }
    QStringList columnNames() override { return m_window.addressList.columnNames(); }
    QStringList rowCells(qsizetype index) override { return ::rowCells(m_window.addressList, index); }
    listunsubscribe::Options unsubscribeOptions() override { return m_window.setupWindow->unsubscribeOptions(); }

    QString host() override { return m_window.setupWindow->host(); }
    bool applyServerSettings(TCustomSmtpClient& client) override { return m_window.setupWindow->applyTo(client); }
    bool renewSignIn(TCustomSmtpClient& client) override { return m_window.setupWindow->renewSignIn(client); }
    void showSetup() override { m_window.setupWindow->showSetup(); }

    void display(const QString& line) override { m_window.displayArea->appendLine(line); }
    void displayRolling(const QString& line) override { m_window.displayArea->appendRolling(line); }

    // One recipient takes far less than a frame.
    void beginProgress(const QString& widest) override
    {
        m_progress.emplace(m_window.statusLabel);
        m_progress->fitTo(widest);
    }
    void showProgress(const QString& text) override { m_progress->setText(text); }
    // Called once a run that reached its list has ended.
    void endProgress() override
    {
        m_progress.reset();
        m_runEnded = true;
    }
    // Whether a run has ended since the last call.
    bool takeRunEnded() { return std::exchange(m_runEnded, false); }

    void enableAbort(bool enabled) override { m_window.abortButton->setEnabled(enabled); }

    QString listFileName() override { return m_window.addressFileEdit->text(); }
    SendLimits limits() override { return m_window.setupWindow->limits(); }

private:
    MainWindow& m_window;
    std::optional<PacedLabel> m_progress;
    bool m_runEnded = false;
};

void MainWindow::createSmtpClient()
{
    smtpClient = new TSyncSmtpCli(this);
    m_sendRunWindow = std::make_unique<SendRunView>(*this);
    m_sendRun = std::make_unique<SendRun>(*m_sendRunWindow, *smtpClient, m_log);
    connect(sendButton, &QAbstractButton::clicked, this, guarded([this] { onSendEmails(); }));
    connect(abortButton, &QAbstractButton::clicked, this, guarded([this] { onAbortSending(); }));
}

void MainWindow::onSendEmails()
{
    // A close asked for during the run comes once the run has ended, however
    // it ends (this call also runs nested inside the run, to cancel it).
    const auto closeAfterRun = qScopeGuard([this] {
        // The run's last lines are in the widget as the command ends.
        displayArea->showNow();
        if (m_closeAfterRun && !sending())
            close();
    });
    const bool starting = !sending();
    m_sendRun->sendEmails();
    // SendRunView is the window's only view of the run.
    if (starting && static_cast<SendRunView&>(*m_sendRunWindow).takeRunEnded())
        tellRunEnding();
}

void MainWindow::tellRunEnding()
{
    const RunEndNotice notice = runEndNotice(m_sendRun->lastRun());
    displayArea->appendLines(notice.lines);
    displayArea->showNow();
    if (!notice.box.isEmpty())
        Application::prompts().message(notice.box);
}

void MainWindow::onAbortSending()
{
    m_sendRun->abortTransaction();
}

bool MainWindow::sending() const
{
    return m_sendRun->running();
}
