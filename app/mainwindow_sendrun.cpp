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
    smtpClient = new TSyncSmtpCli(this);
    smtpClient->OnCommand = [this](TCustomSmtpClient* sender, const QString& msg) { onSmtpCommand(sender, msg); };
    smtpClient->OnResponse = [this](TCustomSmtpClient* sender, const QString& msg) {
        onSmtpResponse(sender, msg);
    };
    smtpClient->OnGetData = [this](TCustomSmtpClient* sender, int lineNum, char* msgLine, int maxLen, bool& more) {
        onSmtpGetData(sender, lineNum, msgLine, maxLen, more);
    };
    connect(sendButton, &QAbstractButton::clicked, this, guarded([this] { onSendEmails(); }));
    connect(abortButton, &QAbstractButton::clicked, this, guarded([this] { onAbortSending(); }));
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
    const QString host = setupWindow->hostEdit->text();
    if (host == QLatin1String(kPlaceholderHost) || host.isEmpty()) {
        prompts.message(QStringLiteral("You forgot to set up the mail server"));
        setupWindow->showSetup();
        return false;
    }
    return true;
}

// Every session of a run is opened here.
bool MainWindow::openSession()
{
    // What an earlier run left (its QUIT may still wait for the reply) must
    // not make the client refuse the new session.
    if (smtpClient->State() != csReady || smtpClient->Connected())
        smtpClient->Abort();
    smtpClient->SignOn = signOnEdit->text();
    // The server, its security and the login; false when the password box
    // was cancelled.
    if (!setupWindow->applyTo(*smtpClient))
        return false;
    return smtpClient->OpenSessionSync();
}

void MainWindow::onSendEmails()
{
    if (!sendRunChecks())
        return;
    if (sending()) {
        // Also after a first cancel: the run notices before its next recipient.
        m_cancelRequested = true;
        return;
    }
    m_cancelRequested = false;
    setSending(true);
    // However the run ends, also by an error of the log file, it leaves
    // the window idle.
    struct BackToIdle {
        MainWindow& form;
        ~BackToIdle()
        {
            form.abortButton->setEnabled(false);
            form.setSending(false);
        }
    } backToIdle{*this};

    displayArea->appendLine(QStringLiteral("Sending EMails"));
    abortButton->setEnabled(true);
    if (addressList.isEmpty()) {
        Application::prompts().warning(QStringLiteral("List is empty"));
        return;
    }

    int sent = 0;
    int failed = 0;
    PacedLabel progress(statusLabel); // one recipient takes far less than a frame
    if (openSession()) {
        // The list may be replaced while the client waits: its length is
        // read anew before every recipient. Once the window has closed the
        // list is gone and nobody is left to send to.
        for (qsizetype index = 0; !Application::terminating() && index < addressList.count(); ++index) {
            if (m_cancelRequested) {
                writeLog(kCanceled);
                openLog();
                displayArea->appendLine(kCanceled);
                break;
            }
            const QString address = QString::fromLatin1(addressList.view(index));
            const QString sendingTo = QStringLiteral("Sending to ") + shown(address);
            displayArea->appendLine(sendingTo);
            writeLog(sendingTo);
            if (sendTo(address)) {
                ++sent;
            } else {
                ++failed;
                if (!recoverAfterFailure(address))
                    break;
            }
            openLog();
            if (!Application::terminating())
                progress.setText(progressText(sent, failed, addressList.count()));
        }
    }
    endSendRun(sent, failed);
}

// One transaction, with the client's properties read from the controls now.
bool MainWindow::sendTo(const QString& address)
{
    try {
        smtpClient->RcptName = QStringList{address};
        smtpClient->HdrFrom = fromEdit->text();
        smtpClient->HdrTo = address;
        smtpClient->HdrSubject = subjectEdit->text();
        smtpClient->FromName = fromEdit->text();
        smtpClient->SetEmailFiles({});
        return smtpClient->SendMailSync();
    } catch (const std::exception& e) {
        writeLog(QString::fromUtf8(e.what()));
        return false;
    }
}

// After a failed recipient the session is dropped and opened afresh; false
// when that fails, which ends the run.
bool MainWindow::recoverAfterFailure(const QString& address)
{
    const QString cantSend = QStringLiteral("Can't send to ") + shown(address);
    writeLog(cantSend);
    displayArea->appendLine(cantSend);
    try {
        smtpClient->Quit();
        abortButton->setEnabled(false);
    } catch (const std::exception& e) {
        writeLog(QString::fromUtf8(e.what()));
    }
    try {
        smtpClient->Abort();
    } catch (...) {
        // The connection is gone either way.
    }
    // Once the window has closed no new session is started.
    return !Application::terminating() && openSession();
}

void MainWindow::endSendRun(int sent, int failed)
{
    try {
        smtpClient->Quit();
    } catch (const std::exception& e) {
        writeLog(QString::fromUtf8(e.what()));
    }
    const QString sentLine = QString::number(sent) + QStringLiteral(" emails sent succesfully");
    const QString failedLine = QString::number(failed) + QStringLiteral(" failed");
    displayArea->appendLine(sentLine);
    displayArea->appendLine(failedLine);
    writeLog(sentLine);
    writeLog(failedLine);
    closeLog();
}

void MainWindow::onAbortSending()
{
    if (!Application::prompts().question(QStringLiteral("Abort mailing now?")))
        return;
    // While a transaction runs the client refuses QUIT; the abort then drops
    // the transaction, which fails, and the run goes on with a new session.
    try {
        smtpClient->Quit();
    } catch (const std::exception& e) {
        writeLog(QString::fromUtf8(e.what()));
    }
    try {
        smtpClient->Abort();
    } catch (...) {
        // The connection is gone either way.
    }
}

void MainWindow::onSmtpGetData(TCustomSmtpClient*, int LineNum, char* MsgLine, int MaxLen, bool& More)
{
    // The memo is read when the body starts, so each recipient gets the
    // body of that moment; the lines are made anew only when it has changed.
    if (LineNum == 1) {
        const QStringList rows = bodyLines();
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

void MainWindow::onSmtpCommand(TCustomSmtpClient*, const QString& Msg)
{
    displayArea->appendRolling(QStringLiteral("    ") + Msg);
}

void MainWindow::onSmtpResponse(TCustomSmtpClient*, const QString& Msg)
{
    displayArea->appendRolling(QStringLiteral("    ") + Msg);
}
