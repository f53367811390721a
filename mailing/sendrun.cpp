#include "mailing/sendrun.h"

#include "mailing/activitylog.h"
#include "mailing/fieldcheck.h"
#include "mailing/recipientsource.h"
#include "mailing/showntext.h"
#include "platform/application.h"
#include "platform/prompts.h"
#include "transport/socketerrors.h"
#include "transport/syncsmtpcli.h"

#include <QScopeGuard>
#include <utility>

namespace {

QString progressText(int sent, int failed, qsizetype listSize)
{
    QString text;
    text.reserve(32);
    text.append(QString::number(sent)).append(QLatin1Char('/')).append(QString::number(failed));
    return text.append(QLatin1Char('/')).append(QString::number(listSize));
}

// The caption of a run that ended because no session could be opened.
QString failedText(int sent, int failed, qsizetype listSize)
{
    return QStringLiteral("Failed: ") + progressText(sent, failed, listSize);
}

const QString kCanceled = QStringLiteral("Canceled");

// The outcome as the journal and the report name it. A recipient that the
// transaction left open never had its message ended.
RecipientResult recipientResult(const TSmtpRcptResult& recipient)
{
    SendOutcome outcome = SendOutcome::Deferred;
    switch (recipient.Outcome) {
    case roSent: outcome = SendOutcome::Sent; break;
    case roRefused: outcome = SendOutcome::Refused; break;
    case roUnknown: outcome = SendOutcome::Unknown; break;
    case roDeferred:
    case roPending:
    case roAccepted: break;
    }
    return {outcome, recipient.Code, recipient.Text, recipient.Status};
}

} // namespace

SendRun::SendRun(SendRunWindow& window, TSyncSmtpCli& client, ActivityLog& log)
    : m_window(window), m_client(client), m_log(log)
{
    m_client.OnCommand = [this](TCustomSmtpClient*, const QString& msg) { echo(msg); };
    // From the end of data on the server may have the message, so the
    // journal says so before the line goes out.
    m_client.OnEndOfData = [this](TCustomSmtpClient*) {
        if (!m_current.isNull())
            m_journal.markSending(m_current);
    };
    m_client.OnProcessHeader = [this](TCustomSmtpClient*, QStringList& header) { header += m_unsubscribeHeader; };
    m_client.OnResponse = [this](TCustomSmtpClient*, const QString& msg) { echo(msg); };
}

SendRun::~SendRun()
{
    // The client may outlive the run.
    m_client.OnCommand = nullptr;
    m_client.OnEndOfData = nullptr;
    m_client.OnResponse = nullptr;
    m_client.OnProcessHeader = nullptr;
}

// The connection question and the host checks, asked before every start and
// every cancel.
bool SendRun::checksPass()
{
    Prompts& prompts = Application::prompts();
    if (!prompts.question(QStringLiteral("Are you connected to the Internet now?"))) {
        prompts.information(QStringLiteral("Please connect now then click the Send Email button again."));
        return false;
    }
    if (!hostIsSetUp(m_window.host())) {
        prompts.message(QStringLiteral("You forgot to set up the mail server"));
        m_window.showSetup();
        return false;
    }
    return true;
}

void SendRun::sendEmails()
{
    // Nothing to send is said before anything is asked; a run in progress
    // may still be cancelled with an emptied list.
    if (!m_running && m_window.addressCount() == 0) {
        Application::prompts().warning(QStringLiteral("List is empty"));
        return;
    }
    if (!checksPass())
        return;
    if (m_running) {
        // Also after a first cancel: the run notices before its next
        // recipient, or at once when it waits for the pace.
        m_cancelRequested = true;
        m_wait.cancel();
        return;
    }
    m_cancelRequested = false;
    m_cancelShown = false;
    m_closing = false;
    m_lastRun = {};
    m_running = true;
    // However the run ends, also by an error of the log file, it leaves
    // the window idle.
    const auto backToIdle = qScopeGuard([this] {
        m_window.enableAbort(false);
        m_running = false;
    });

    m_window.display(QStringLiteral("Sending EMails"));
    m_window.enableAbort(true);
    const MessageDraft draft = draftNow();
    if (!prepareFields(draft) || !startBookkeeping(draft))
        return;
    const qsizetype listSize = m_window.addressCount();
    m_window.beginProgress(failedText(int(listSize), int(listSize), listSize));
    const auto progressShown = qScopeGuard([this] { m_window.endProgress(); });
    sendToList();
}

void SendRun::sendToList()
{
    Counts counts;
    bool sessionLost = !openSession();
    m_lastRun.sessionOpened = !sessionLost;
    bool listDone = false;
    if (!sessionLost && startDayCount()) {
        // The list may be replaced while the client waits: its length is
        // read anew before every recipient. Once the window is closing
        // nobody more is sent to.
        qsizetype index = 0;
        for (; !ending() && index < m_window.addressCount(); ++index) {
            if (cancelNoticed())
                break;
            const QString address = m_window.address(index);
            if (skipsUnsubscribed(address) || skippedFromEarlierRun(address))
                continue;
            const QStringList cells = cellsOf(index);
            if (skipsEmptyFields(address, cells))
                continue;
            if (dailyLimitReached([this, index] { return unsentFrom(index); }))
                break;
            if (!waitForNextTransaction()) {
                sessionLost = !stopping();
                cancelNoticed();
                break;
            }
            if (!sendOne(address, cells, counts, false)) {
                sessionLost = true;
                break;
            }
        }
        listDone = index >= m_window.addressCount() && !stopping() && !m_dailyStop && !sessionLost;
        if (listDone && !retryDeferred(counts)) {
            listDone = false;
            sessionLost = !stopping();
        }
    }
    // The journal says the list is done once the session has ended.
    quitAtEnd();
    finishBookkeeping(listDone && !stopping());
    m_lastRun.sent = counts.sent;
    m_lastRun.failed = counts.failed;
    m_lastRun.listDone = listDone && !stopping();
    m_lastRun.dailyLimit = m_dailyStop;
    m_lastRun.stopped = m_closing;
    endRun(counts.sent, counts.failed);
    if (sessionLost && !Application::terminating())
        m_window.showProgress(failedText(counts.sent, counts.failed, m_window.addressCount()));
}

// A cancel asked for is noticed between transactions, and said once.
bool SendRun::cancelNoticed()
{
    if (!m_cancelRequested)
        return false;
    if (!m_cancelShown) {
        m_log.write(kCanceled);
        reopenLog();
        m_window.display(kCanceled);
        m_cancelShown = true;
    }
    return true;
}

// One transaction, counted and shown; false when the session it needs
// afterwards cannot be opened.
bool SendRun::sendOne(const QString& address, const QStringList& cells, Counts& counts, bool retry)
{
    const QString sendingTo = QStringLiteral("Sending to ") + shown(address);
    m_window.display(sendingTo);
    const RecipientMessage message = composeFor(cells);
    if (!message.refusal.isEmpty()) {
        // Nothing of its message has gone out: the session stays as it is.
        m_log.write(sendingTo);
        say(QStringLiteral("Can't send to ") + shown(address) + QStringLiteral(": ") + shown(message.refusal));
        keepResult(address, {SendOutcome::Refused, 0, message.refusal});
        if (!retry)
            ++counts.failed;
        reopenLog();
        if (!Application::terminating())
            m_window.showProgress(progressText(counts.sent, counts.failed, m_window.addressCount()));
        return true;
    }
    m_pace.started();
    const TSmtpRcptResult outcome = sendTo(address, message, sendingTo);
    const RecipientResult result = recipientResult(outcome);
    keepResult(address, result);
    // A recipient put off is tried again with its row as it was.
    if (m_message.hasFields() && m_lastResult.contains(address))
        m_deferredCells.insert(address, cells);
    else
        m_deferredCells.remove(address);
    if (result.outcome == SendOutcome::Sent) {
        ++counts.sent;
        if (retry)
            --counts.failed; // counted when it was put off
    } else if (!retry) {
        ++counts.failed;
    }
    if (result.outcome != SendOutcome::Sent && !recoverAfterFailure(address, outcome))
        return false;
    reopenLog();
    if (!Application::terminating())
        m_window.showProgress(progressText(counts.sent, counts.failed, m_window.addressCount()));
    return true;
}

// Every session of a run is opened here.
bool SendRun::openSession()
{
    // What an earlier run left (its QUIT may still wait for the reply) must
    // not make the client refuse the new session.
    if (m_client.State() != csReady || m_client.Connected())
        m_client.Abort();
    m_client.SignOn = m_window.signOn();
    if (!m_window.applyServerSettings(m_client))
        return false;
    if (m_client.OpenSessionSync())
        return true;
    if (m_window.renewSignIn(m_client) && m_client.OpenSessionSync())
        return true;
    reportOpeningFailure();
    return false;
}

// Why the session could not be opened, as the client has it: the server's
// reply, the socket's or the TLS layer's reason, or "426 Timeout". A
// connection the server closed leaves only the socket's error number.
void SendRun::reportOpeningFailure()
{
    // Once the window has closed nothing failed: the run just stops.
    if (Application::terminating())
        return;
    QString reason = m_client.ErrorMessage();
    if (reason.isEmpty())
        reason = socketerror::replyText(m_client.RequestResult());
    m_lastRun.openingFailure = shown(reason);
    m_window.display(m_lastRun.openingFailure);
    m_log.write(m_lastRun.openingFailure);
}

// One transaction, with the client's properties read from the window now;
// the client decides what became of the recipient. The log's line before
// it is written once the first commands are on their way, while the server
// reads them: nothing about the recipient comes before it in the log.
TSmtpRcptResult SendRun::sendTo(const QString& address, const RecipientMessage& message, const QString& logLine)
{
    m_current = address;
    const auto ended = qScopeGuard([this] { m_current = QString(); });
    bool logged = false;
    const auto logOnce = [&] {
        if (!std::exchange(logged, true))
            m_log.write(logLine);
    };
    try {
        putRecipientMessage(m_client, address, message);
        prepareUnsubscribeHeader(message.from, address);
        prepareHtmlPart(address, message);
        // As SendMailSync, but a request the client refuses tells why.
        m_client.SendMail();
        logOnce();
        m_client.WaitForCompletion();
        return m_client.Recipients().value(0);
    } catch (const std::exception& e) {
        logOnce();
        // The client would not send it.
        return {address, roRefused, 0, QString(), QString::fromUtf8(e.what()), false};
    }
}

// After a failed recipient the session is dropped and opened afresh; false
// when that fails, which ends the run. The client's own refusal is said
// with the address; a reply of the server, or why the connection ended,
// follows on a line of its own.
bool SendRun::recoverAfterFailure(const QString& address, const TSmtpRcptResult& result)
{
    const QString cantSend = QStringLiteral("Can't send to ") + shown(address);
    if (!result.Replied && result.Code != 0) {
        say(cantSend + QStringLiteral(": ") + shown(result.Text));
    } else {
        say(cantSend);
        say(shown(result.Code > 0 ? QString::number(result.Code) + QLatin1Char(' ') + result.Text : result.Text));
    }
    if (dropSession())
        m_window.enableAbort(false);
    // Once the window is closing no new session is started.
    return !ending() && openSession();
}

// The window is closing, or the program has ended under the run.
bool SendRun::ending() const
{
    return m_closing || Application::terminating();
}

bool SendRun::skipsUnsubscribed(const QString& address)
{
    if (!m_unsubscribed.contains(address))
        return false;
    say(QStringLiteral("Skipping ") + shown(address) + QStringLiteral(": unsubscribed"));
    reportRow(address, {SendOutcome::Skipped, 0, QStringLiteral("unsubscribed")});
    return true;
}

// The List-Unsubscribe lines of one message, from its sender and the
// recipient it goes to; the client adds them to the header.
void SendRun::prepareUnsubscribeHeader(const QString& from, const QString& recipient)
{
    const listunsubscribe::Options options = m_window.unsubscribeOptions();
    if (!m_unsubscribeMaker.madeFor(options, from))
        m_unsubscribeMaker = listunsubscribe::Header(options, from);
    m_unsubscribeHeader = m_unsubscribeMaker.lines(recipient);
}

// Hands QUIT to the server, then drops the connection. While a transaction
// runs the client refuses QUIT: that error is logged, and false returned.
bool SendRun::dropSession()
{
    bool quitHandedOver = false;
    try {
        m_client.Quit();
        quitHandedOver = true;
    } catch (const std::exception& e) {
        writeCaught(e);
    }
    try {
        m_client.Abort();
    } catch (...) {
        // The connection is gone either way.
    }
    return quitHandedOver;
}

// The reply to QUIT is echoed before the counts, so that they end the
// report; the server closes the connection after it.
void SendRun::quitAtEnd()
{
    try {
        m_client.Quit();
        m_client.WaitForCompletion();
    } catch (const std::exception& e) {
        writeCaught(e);
    }
}

void SendRun::endRun(int sent, int failed)
{
    const QString sentLine = QString::number(sent) + QStringLiteral(" emails sent succesfully");
    const QString failedLine = QString::number(failed) + QStringLiteral(" failed");
    m_window.display(sentLine);
    m_window.display(failedLine);
    m_log.write(sentLine);
    m_log.write(failedLine);
    m_log.close();
}

void SendRun::abortTransaction()
{
    if (!Application::prompts().question(QStringLiteral("Abort mailing now?")))
        return;
    // The transaction then fails, and the run goes on with a new session.
    dropSession();
}

void SendRun::reopenLog()
{
    if (!m_logKeptOpen)
        m_log.open();
}

void SendRun::say(const QString& line)
{
    m_log.write(line);
    m_window.display(line);
}

void SendRun::writeCaught(const std::exception& error)
{
    m_log.write(QString::fromUtf8(error.what()));
}

// A Markdown message's HTML part, from the rows with each value literal for
// it; it ends with the recipient's own unsubscribe link.
void SendRun::prepareHtmlPart(const QString& recipient, const RecipientMessage& message)
{
    m_client.SetHtmlBody(message.markdown ? m_htmlBody.htmlPart(message.markdownRows, message.subject,
                                                                m_unsubscribeMaker.oneClickUrl(recipient))
                                          : QByteArray());
}

// Commands and replies look alike in the display area.
void SendRun::echo(const QString& line)
{
    if (m_window.showsDialogue())
        m_window.displayRolling(QStringLiteral("    ") + line);
}
