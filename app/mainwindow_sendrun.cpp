// The send run's view of the main window, and the two buttons that drive
// it: "Send Emails" and the abort button.
#include "mainwindow.h"

#include "app/displayarea.h"
#include "app/pacedlabel.h"
#include "app/setupwindow.h"
#include "platform/guard.h"
#include "transport/syncsmtpcli.h"

#include <QLineEdit>
#include <QToolButton>
#include <optional>

namespace {

class MainWindowSendRun : public SendRunWindow {
public:
    explicit MainWindowSendRun(TDozoRodForm& form) : m_form(form) {}

    qsizetype addressCount() override { return m_form.AddressList.count(); }
    QString address(qsizetype index) override { return QString::fromLatin1(m_form.AddressList.view(index)); }

    QString fromAddress() override { return m_form.FromEdit->text(); }
    QString subject() override { return m_form.SubjectEdit->text(); }
    QString signOn() override { return m_form.SignOnEdit->text(); }
    QStringList bodyRows() override { return m_form.BodyLines(); }

    QString host() override { return m_form.SetupForm->HostEdit->text(); }
    bool applyServerSettings(TCustomSmtpClient& client) override { return m_form.SetupForm->ApplyTo(client); }
    void showSetup() override { m_form.SetupForm->showSetup(); }

    void display(const QString& line) override { m_form.DisplayMemo->appendLine(line); }
    void displayRolling(const QString& line) override { m_form.DisplayMemo->appendRolling(line); }

    // One recipient takes far less than a frame.
    void beginProgress() override { m_progress.emplace(m_form.InfoLabel97); }
    void showProgress(const QString& text) override { m_progress->setText(text); }
    void endProgress() override { m_progress.reset(); }

    void enableAbort(bool enabled) override { m_form.ToolbarButton977->setEnabled(enabled); }

private:
    TDozoRodForm& m_form;
    std::optional<PacedLabel> m_progress;
};

} // namespace

void TDozoRodForm::createSmtpClient()
{
    SmtpClient = new TSyncSmtpCli(this);
    m_sendRunWindow = std::make_unique<MainWindowSendRun>(*this);
    m_sendRun = std::make_unique<SendRun>(*m_sendRunWindow, *SmtpClient, m_log);
    connect(ToolbarButton976, &QAbstractButton::clicked, this, guarded([this] { m_sendRun->sendEmails(); }));
    connect(ToolbarButton977, &QAbstractButton::clicked, this, guarded([this] { m_sendRun->abortTransaction(); }));
}

bool TDozoRodForm::Sending() const
{
    return m_sendRun->running();
}
