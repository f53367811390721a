// One send run in a process of its own, for the tests that kill it with
// SIGKILL at a chosen moment and then run it again to resume.
//
// Usage: sendrun_child DATA_FOLDER HOST PORT BODY_ROWS ADDRESS...
//
// The journal, the report and the log go to DATA_FOLDER. The message is from
// sender@example.com with the subject "Greetings" and BODY_ROWS rows of the
// same text. Every question is answered Yes: to the connection question and
// to both resume questions (skip who received the message, skip whose outcome
// is unknown). Each line the run shows is printed as "display: " and the
// line, and at the end each question asked as "asked: " and its text.
#include "mailing/activitylog.h"
#include "mailing/sendrun.h"
#include "platform/application.h"
#include "platform/scriptedprompts.h"
#include "transport/syncsmtpcli.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

void print(const QString& line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// The window as the run sees it: fixed fields, and the lines it shows printed.
class ChildWindow : public SendRunWindow {
public:
    ChildWindow(QString host, QString port, QStringList rows, QStringList addresses)
        : m_host(std::move(host)), m_port(std::move(port)), m_rows(std::move(rows)), m_addresses(std::move(addresses))
    {
    }

    qsizetype addressCount() override { return m_addresses.size(); }
    QString address(qsizetype index) override { return m_addresses.value(index); }
    QString fromAddress() override { return QStringLiteral("sender@example.com"); }
    QString subject() override { return QStringLiteral("Greetings"); }
    QString signOn() override { return QStringLiteral("tester.example"); }
    QStringList bodyRows() override { return m_rows; }
    QString host() override { return m_host; }
    bool applyServerSettings(TCustomSmtpClient& client) override
    {
        client.Host = m_host;
        client.Port = m_port;
        client.Security = smtpSecurityNone;
        return true;
    }
    void showSetup() override {}
    void display(const QString& line) override { print(QStringLiteral("display: ") + line); }
    void displayRolling(const QString&) override {}
    void beginProgress(const QString&) override {}
    void showProgress(const QString&) override {}
    void endProgress() override {}
    void enableAbort(bool) override {}
    QString listFileName() override { return QStringLiteral("/lists/recipients.ema"); }
    SendLimits limits() override { return SendLimits{0, 0, 1, 0}; }
    listunsubscribe::Options unsubscribeOptions() override { return {}; }

private:
    QString m_host, m_port;
    QStringList m_rows;
    QStringList m_addresses;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    bool rowsGiven = false;
    const int bodyRows = args.value(3).toInt(&rowsGiven);
    if (args.size() < 5 || !rowsGiven || bodyRows < 1) {
        std::fputs("usage: sendrun_child DATA_FOLDER HOST PORT BODY_ROWS ADDRESS...\n", stderr);
        return 2;
    }
    Application::setExecutablePath(args[0] + QStringLiteral("/skyvane-mailer"));
    ScriptedPrompts prompts;
    prompts.answers = {true, true};
    prompts.choices = {Prompts::Answer::Yes};
    Application::setPrompts(&prompts);

    const QStringList rows(bodyRows, QStringLiteral("The same row of the message body, again and again, to fill it."));
    ChildWindow window(args[1], args[2], rows, args.mid(4));
    ActivityLog log([](const QString& failure) { print(QStringLiteral("display: ") + failure); });
    log.setFileName(args[0] + QStringLiteral("/run.log"));
    {
        TSyncSmtpCli client;
        SendRun run(window, client, log);
        run.sendEmails();
    }
    for (const ScriptedPrompts::Asked& asked : std::as_const(prompts.asked))
        print(QStringLiteral("asked: ") + asked.text);
    Application::setPrompts(nullptr);
    return 0;
}
