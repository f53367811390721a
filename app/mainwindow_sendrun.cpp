// The send run: one SMTP session for the whole list and one transaction per
// recipient, so that every recipient gets a message addressed to it alone;
// a failed recipient is counted and logged and the session opened afresh.
// Also the abort command and the client's three events.
#include "mainwindow.h"

#include "app/displayarea.h"
#include "app/pacedlabel.h"
#include "app/setupwindow.h"
#include "platform/application.h"
#include "platform/guard.h"
#include "transport/syncsmtpcli.h"

#include <QLineEdit>
#include <QToolButton>
#include <algorithm>
#include <cstring>

namespace {

// The longest line of text a server must take (RFC 5321), without its CR LF.
constexpr qsizetype kMaxBodyLine = 998;

// The body rows as they go out: a row longer than kMaxBodyLine becomes
// several lines, so that no server cuts or refuses it and nothing is lost.
// A piece that starts with "." is one shorter, as the client puts a second
// "." in front of it.
QList<QByteArray> linesToSend(const QStringList& rows)
{
    QList<QByteArray> lines;
    lines.reserve(rows.size());
    for (const QString& row : rows) {
        const QByteArray text = row.toLatin1();
        qsizetype at = 0;
        do {
            qsizetype size = std::min(kMaxBodyLine, text.size() - at);
            if (size == kMaxBodyLine && text[at] == '.')
                --size;
            lines.append(text.mid(at, size));
            at += size;
        } while (at < text.size());
    }
    return lines;
}

// An address as the display and the log show it. The client refuses an
// address that holds CR, LF or NUL; written as \r, \n and \0 such an
// address cannot break the log into lines of its own making.
QString shown(QString address)
{
    if (std::none_of(address.cbegin(), address.cend(),
                     [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0); }))
        return address;
    return address.replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QChar(0), QLatin1String("\\0"));
}

QString progressText(int sent, int failed, qsizetype listSize)
{
    return QString::number(sent) + QLatin1Char('/') + QString::number(failed) + QLatin1Char('/') +
           QString::number(listSize);
}

const QString kCanceled = QStringLiteral("Canceled");

} // namespace

void MainWindow::createSmtpClient()
{
    SmtpClient = new TSyncSmtpCli(this);
    SmtpClient->OnCommand = [this](TCustomSmtpClient* sender, const QString& msg) { SmtpClientCommand(sender, msg); };
    SmtpClient->OnResponse = [this](TCustomSmtpClient* sender, const QString& msg) {
        SmtpClientResponse(sender, msg);
    };
    SmtpClient->OnGetData = [this](TCustomSmtpClient* sender, int lineNum, char* msgLine, int maxLen, bool& more) {
        SmtpClientGetData(sender, lineNum, msgLine, maxLen, more);
    };
    connect(ToolbarButton976, &QAbstractButton::clicked, this, guarded([this] { SendButtonClick(); }));
    connect(ToolbarButton977, &QAbstractButton::clicked, this, guarded([this] { ToolbarButton977Click(); }));
}

// The connection question and the host checks, asked before every start and
// every cancel.
bool MainWindow::sendRunChecks()
{
    Prompts& prompts = Application::prompts();
    if (!prompts.question(QStringLiteral("Are you connected to the Internet now?"))) {
        prompts.information(QStringLiteral("Please connect now then click the Send Email button again."));
        return false;
    }
    const QString host = SetupForm->HostEdit->text();
    if (host == QLatin1String(kPlaceholderHost) || host.isEmpty()) {
        prompts.message(QStringLiteral("You forgot to set up the mail server"));
        SetupForm->showSetup();
        return false;
    }
    return true;
}

// Every session of a run is opened here.
bool MainWindow::openSession()
{
    // What an earlier run left (its QUIT may still wait for the reply) must
    // not make the client refuse the new session.
    if (SmtpClient->State() != csReady || SmtpClient->Connected())
        SmtpClient->Abort();
    SmtpClient->SignOn = SignOnEdit->text();
    // The server, its security and the login; false when the password box
    // was cancelled.
    if (!SetupForm->ApplyTo(*SmtpClient))
        return false;
    return SmtpClient->OpenSessionSync();
}

void MainWindow::SendButtonClick()
{
    if (!sendRunChecks())
        return;
    if (Sending()) {
        // Also after a first cancel: the run notices before its next recipient.
        m_cancelRequested = true;
        return;
    }
    m_cancelRequested = false;
    SetSending(true);
    // However the run ends, also by an error of the log file, it leaves
    // the window idle.
    struct BackToIdle {
        MainWindow& form;
        ~BackToIdle()
        {
            form.ToolbarButton977->setEnabled(false);
            form.SetSending(false);
        }
    } backToIdle{*this};

    DisplayMemo->appendLine(QStringLiteral("Sending EMails"));
    ToolbarButton977->setEnabled(true);
    if (AddressList.isEmpty()) {
        Application::prompts().warning(QStringLiteral("List is empty"));
        return;
    }

    int sent = 0;
    int failed = 0;
    PacedLabel progress(InfoLabel97); // one recipient takes far less than a frame
    if (openSession()) {
        // The list may be replaced while the client waits: its length is
        // read anew before every recipient. Once the window has closed the
        // list is gone and nobody is left to send to.
        for (qsizetype index = 0; !Application::terminating() && index < AddressList.count(); ++index) {
            if (m_cancelRequested) {
                WriteLog(kCanceled);
                OpenLog();
                DisplayMemo->appendLine(kCanceled);
                break;
            }
            const QString address = QString::fromLatin1(AddressList.view(index));
            const QString sendingTo = QStringLiteral("Sending to ") + shown(address);
            DisplayMemo->appendLine(sendingTo);
            WriteLog(sendingTo);
            if (sendTo(address)) {
                ++sent;
            } else {
                ++failed;
                if (!recoverAfterFailure(address))
                    break;
            }
            OpenLog();
            if (!Application::terminating())
                progress.setText(progressText(sent, failed, AddressList.count()));
        }
    }
    endSendRun(sent, failed);
}

// One transaction, with the client's properties read from the controls now.
bool MainWindow::sendTo(const QString& address)
{
    try {
        SmtpClient->RcptName = QStringList{address};
        SmtpClient->HdrFrom = FromEdit->text();
        SmtpClient->HdrTo = address;
        SmtpClient->HdrSubject = SubjectEdit->text();
        SmtpClient->FromName = FromEdit->text();
        SmtpClient->SetEmailFiles({});
        return SmtpClient->SendMailSync();
    } catch (const std::exception& e) {
        WriteLog(QString::fromUtf8(e.what()));
        return false;
    }
}

// After a failed recipient the session is dropped and opened afresh; false
// when that fails, which ends the run.
bool MainWindow::recoverAfterFailure(const QString& address)
{
    const QString cantSend = QStringLiteral("Can't send to ") + shown(address);
    WriteLog(cantSend);
    DisplayMemo->appendLine(cantSend);
    try {
        SmtpClient->Quit();
        ToolbarButton977->setEnabled(false);
    } catch (const std::exception& e) {
        WriteLog(QString::fromUtf8(e.what()));
    }
    try {
        SmtpClient->Abort();
    } catch (...) {
        // The connection is gone either way.
    }
    // Once the window has closed no new session is started.
    return !Application::terminating() && openSession();
}

void MainWindow::endSendRun(int sent, int failed)
{
    try {
        SmtpClient->Quit();
    } catch (const std::exception& e) {
        WriteLog(QString::fromUtf8(e.what()));
    }
    const QString sentLine = QString::number(sent) + QStringLiteral(" emails sent succesfully");
    const QString failedLine = QString::number(failed) + QStringLiteral(" failed");
    DisplayMemo->appendLine(sentLine);
    DisplayMemo->appendLine(failedLine);
    WriteLog(sentLine);
    WriteLog(failedLine);
    CloseLog();
}

void MainWindow::ToolbarButton977Click()
{
    if (!Application::prompts().question(QStringLiteral("Abort mailing now?")))
        return;
    // While a transaction runs the client refuses QUIT; the abort then drops
    // the transaction, which fails, and the run goes on with a new session.
    try {
        SmtpClient->Quit();
    } catch (const std::exception& e) {
        WriteLog(QString::fromUtf8(e.what()));
    }
    try {
        SmtpClient->Abort();
    } catch (...) {
        // The connection is gone either way.
    }
}

void MainWindow::SmtpClientGetData(TCustomSmtpClient*, int LineNum, char* MsgLine, int MaxLen, bool& More)
{
    // The memo is read when the body starts, so each recipient gets the
    // body of that moment; the lines are made anew only when it has changed.
    if (LineNum == 1) {
        const QStringList rows = BodyLines();
        if (rows != m_sentRows) {
            m_bodyLines = linesToSend(rows);
            m_sentRows = rows;
        }
    }
    if (LineNum < 1 || LineNum > m_bodyLines.size()) {
        More = false;
        return;
    }
    const QByteArray& line = m_bodyLines[LineNum - 1];
    const size_t size = size_t(std::min<qsizetype>(line.size(), MaxLen));
    std::memcpy(MsgLine, line.constData(), size);
    MsgLine[size] = '\0';
}

void MainWindow::SmtpClientCommand(TCustomSmtpClient*, const QString& Msg)
{
    DisplayMemo->appendRolling(QStringLiteral("    ") + Msg);
}

void MainWindow::SmtpClientResponse(TCustomSmtpClient*, const QString& Msg)
{
    DisplayMemo->appendRolling(QStringLiteral("    ") + Msg);
}
