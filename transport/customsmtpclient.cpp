// The request engine of the SMTP client: requests, the reply reader, the
// evaluation of replies, composite requests, completion and abort. The
// message transfer of Data is in datatransfer.cpp.
#include "customsmtpclient.h"

#include "platform/guard.h"
#include "transport/qtclientsocket.h"
#include "transport/smtptext.h"
#include "transport/socketerrors.h"

#include <QMetaObject>
#include <algorithm>

namespace {

const char* const NotReady = "SMTP component not ready";
const char* const NotConnected = "SMTP component not connected";
const char* const AlreadyConnected = "SMTP component already connected";
const char* const NoRecipient = "RcptName list is empty";
const char* const BadCommand = "SMTP command holds a line break or NUL";
const char* const BadHeader = "Header line holds a line break or NUL";

// The result of a final reply line that is not accepted. A line without a
// usable code (none, 0, or one the 16-bit completion would turn into 0)
// still fails its request.
constexpr int NoReplyCode = 500;

int failureCode(int statusCode)
{
    return statusCode > 0 && statusCode <= 0xFFFF ? statusCode : NoReplyCode;
}

QString socketErrorText(int error)
{
    return QStringLiteral("500 %1 (Winsock error #%2)").arg(socketerror::description(error)).arg(error);
}

} // namespace

// Composite steps start in this fixed order.
const TCustomSmtpClient::StepRequest TCustomSmtpClient::StepOrder[] = {
    {stConnect, &TCustomSmtpClient::Connect},   {stHelo, &TCustomSmtpClient::Helo},
    {stEhlo, &TCustomSmtpClient::Ehlo},         {stStartTls, &TCustomSmtpClient::StartTls},
    {stAuth, &TCustomSmtpClient::Auth},         {stVrfy, &TCustomSmtpClient::Vrfy},
    {stMailFrom, &TCustomSmtpClient::MailFrom}, {stRcptTo, &TCustomSmtpClient::RcptTo},     {stData, &TCustomSmtpClient::Data},
    {stQuit, &TCustomSmtpClient::Quit},
};

TCustomSmtpClient::TCustomSmtpClient(QObject* parent)
    : QObject(parent),
      m_socket(std::make_unique<QtClientSocket>()),
      m_lineBuffer(LineBufferSize + 1) // + 1: room for the dot a line starting with "." gets
{
    m_socket->OnSessionClosed = [this](int error) { RunEventHandler([&] { SessionClosed(error); }); };
    m_socket->OnEncrypted = [this](int error) { RunEventHandler([&] { HandshakeDone(error); }); };
    m_lineSentHook = [this](int) { RunEventHandler([&] { LineSent(); }); };
}

TCustomSmtpClient::~TCustomSmtpClient() = default;

// ---- Events --------------------------------------------------------------

void TCustomSmtpClient::TriggerDisplay(const QString& Msg)
{
    if (OnDisplay)
        OnDisplay(this, Msg);
}

void TCustomSmtpClient::TriggerCommand(const QString& Msg)
{
    if (OnCommand)
        OnCommand(this, Msg);
}

void TCustomSmtpClient::TriggerResponse(const QString& Msg)
{
    if (OnResponse)
        OnResponse(this, Msg);
}

void TCustomSmtpClient::TriggerStateChange()
{
    if (OnStateChange)
        OnStateChange(this);
}

void TCustomSmtpClient::TriggerGetData(int LineNum, char* MsgLine, int MaxLen, bool& More)
{
    if (OnGetData)
        OnGetData(this, LineNum, MsgLine, MaxLen, More);
    else
        More = false;
}

void TCustomSmtpClient::TriggerHeaderLine(char* Line, int Size)
{
    if (OnHeaderLine)
        OnHeaderLine(this, Line, Size);
}

void TCustomSmtpClient::TriggerProcessHeader(QStringList& HdrLines)
{
    if (OnProcessHeader)
        OnProcessHeader(this, HdrLines);
}

void TCustomSmtpClient::TriggerSessionConnected(quint16 Error)
{
    if (OnSessionConnected)
        OnSessionConnected(this, Error);
}

void TCustomSmtpClient::TriggerSessionClosed(quint16 Error)
{
    if (OnSessionClosed)
        OnSessionClosed(this, Error);
}

// ---- State and checks ----------------------------------------------------

void TCustomSmtpClient::SetState(TSmtpClientState state)
{
    if (m_state == state)
        return;
    m_state = state;
    TriggerStateChange();
}

void TCustomSmtpClient::CheckReady() const
{
    if (m_state != csReady && m_state != csBetweenSteps)
        throw SmtpException(QString::fromLatin1(NotReady));
}

void TCustomSmtpClient::CheckConnected() const
{
    if (!m_connected)
        throw SmtpException(QString::fromLatin1(NotConnected));
}

void TCustomSmtpClient::SetErrorMessage()
{
    SetErrorMessage(m_lastResponse);
}

// ErrorMessage keeps the first failure since it was last cleared.
void TCustomSmtpClient::SetErrorMessage(const QString& text)
{
    if (m_errorMessage.isEmpty())
        m_errorMessage = text;
}

void TCustomSmtpClient::SetFailure(int statusCode, const QString& errorMessage)
{
    m_statusCode = statusCode;
    m_errorMessage = errorMessage;
}

// ---- Connect: lookup, connection, greeting -------------------------------

void TCustomSmtpClient::Connect()
{
    CheckReady();
    if (m_connected)
        throw SmtpException(QString::fromLatin1(AlreadyConnected));
    if (!m_inComposite)
        m_requestKind = rqConnect;
    m_requestDoneFlag = false;
    m_reply.clear();
    m_requestResult = 0;
    SetState(csDnsLookup);

    m_socket->OnDataSent = nullptr;
    m_socket->OnDnsLookupDone = [this](int error) { RunEventHandler([&] { DnsLookupDone(error); }); };
    m_socket->DnsLookup(Host); // a dotted address is answered inside this call
}

void TCustomSmtpClient::SocketFailure(int error)
{
    m_lastResponse = socketErrorText(error);
    m_statusCode = 500;
    SetErrorMessage();
}

void TCustomSmtpClient::DnsLookupDone(int error)
{
    if (error != 0) {
        SocketFailure(error);
        TriggerRequestDone(quint16(error));
        return;
    }
    m_socket->Addr = m_socket->DnsResult();
    m_socket->Port = Port;
    m_socket->OnSessionConnected = [this](int e) { RunEventHandler([&] { SessionConnected(e); }); };
    m_socket->OnDataAvailable = [this] { RunEventHandler([&] { DataAvailable(); }); };
    SetState(csConnecting);
    m_socket->Connect();
}

void TCustomSmtpClient::SessionConnected(int error)
{
    if (error != 0) {
        SocketFailure(error);
        m_connected = false;
        TriggerRequestDone(quint16(error));
        m_socket->Close();
        SetState(csReady);
        return;
    }
    m_connected = true;
    if (Security == smtpTls)
        StartHandshake(&TCustomSmtpClient::WaitGreeting); // TLS from the first byte
    else
        SetState(csWaitGreeting);
}

// Each greeting line; the final one decides.
void TCustomSmtpClient::Greeting()
{
    TriggerDisplay(QStringLiteral("< ") + m_lastResponse);
    const ReplyCode reply = parseReplyCode(m_replyLine);
    m_statusCode = reply.code;
    if (reply.continuation)
        return;
    if (m_statusCode == 220) {
        SetState(csConnected);
        TriggerSessionConnected(0);
        TriggerRequestDone(0);
        return;
    }
    // Refused: the close fails the request with 10004 (SessionClosed).
    SetErrorMessage();
    m_requestResult = failureCode(m_statusCode);
    m_socket->Close();
}

// ---- Reading replies -----------------------------------------------------

void TCustomSmtpClient::DataAvailable()
{
    for (;;) {
        const int count = m_reply.receive([this](char* space, int room) {
            return m_socket->Receive(space, room);
        });
        if (count <= 0)
            return;
        for (;;) {
            switch (m_reply.nextLine(m_replyLine)) {
            case ReplyReader::Cut::NeedMore:
                break;
            case ReplyReader::Cut::TooLong:
                ReplyLineFailure(QStringLiteral("500 Reply line too long"));
                return;
            case ReplyReader::Cut::HasNul:
                ReplyLineFailure(QStringLiteral("500 Reply line holds a NUL byte"));
                return;
            case ReplyReader::Cut::Line:
                m_lastResponse = QString::fromLatin1(m_replyLine);
                TriggerResponse(m_lastResponse);
                HandleReplyLine();
                if (m_socket->State() != wsConnected)
                    return; // a handler ended the session; what is left belongs to it
                continue;
            }
            break; // NeedMore: read again
        }
    }
}

void TCustomSmtpClient::HandleReplyLine()
{
    switch (m_state) {
    case csWaitGreeting:
        Greeting();
        break;
    case csWaitReply:
        EvaluateReply();
        break;
    default:
        TriggerDisplay(QStringLiteral("< ") + m_lastResponse);
        break;
    }
}

// A reply line that cannot be cut leaves the reply stream out of step for
// good: the request in flight fails and the session is dropped.
void TCustomSmtpClient::ReplyLineFailure(const QString& text)
{
    m_reply.clear();
    m_lastResponse = text;
    m_statusCode = 500;
    if (m_state != csReady && m_requestResult == 0)
        m_requestResult = NoReplyCode;
    FailInFlight(text);
}

// Ends the session after an error that left it in an unknown state; the
// request in flight fails with 10004, as for any session closed under it.
void TCustomSmtpClient::FailInFlight(const QString& text)
{
    SetErrorMessage(text);
    m_socket->OnDataSent = nullptr;
    m_socket->Abort(); // SessionClosed runs inside when a connection was open
    if (m_state != csReady) {
        // A composite whose next step was refused has completed its last
        // step already and has no completion of its own to come.
        EndComposite();
        m_requestDoneFlag = false;
        TriggerRequestDone(socketerror::Interrupted);
    }
}

// Socket notifications come from the event loop, and no exception may cross
// it: one raised in here (a refused step, a handler's own) fails the request.
template <class F>
void TCustomSmtpClient::RunEventHandler(F&& handler)
{
    QString failure;
    try {
        handler();
        return;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    } catch (...) {
        failure = QStringLiteral("Unknown error");
    }
    runGuarded([&] { FailInFlight(failure); });
}

void TCustomSmtpClient::SessionClosed(int error)
{
    m_connected = false;
    TriggerSessionClosed(quint16(error));
    TriggerRequestDone(socketerror::Interrupted);
}

// ---- Commands ------------------------------------------------------------

void TCustomSmtpClient::ExecCommand(TSmtpRequest kind, const QString& text,
                                    std::initializer_list<int> acceptCodes, Continuation stepDone,
                                    const QByteArray& wire)
{
    CheckReady();
    CheckConnected();
    if (smtptext::breaksLine(text))
        throw SmtpException(QString::fromLatin1(BadCommand));
    if (!m_inComposite)
        m_requestKind = kind;
    int* code = std::copy_n(acceptCodes.begin(), std::min<size_t>(acceptCodes.size(), 15), m_acceptCodes);
    *code = 0;
    m_requestDoneFlag = false;
    m_stepDone = stepDone;
    m_replyLines.clear();
    SetState(csWaitReply);
    if (wire.isEmpty())
        SendCommand(text);
    else
        SendLine(text, wire);
}

void TCustomSmtpClient::SendCommand(const QString& Cmd)
{
    SendLine(Cmd, Cmd.toLatin1());
}

// The events see shown; line goes to the server.
void TCustomSmtpClient::SendLine(const QString& shown, const QByteArray& line)
{
    TriggerCommand(shown);
    TriggerDisplay(QStringLiteral("> ") + shown);
    if (m_socket->State() == wsConnected) {
        m_socket->PutDataInSendBuffer(line.constData(), line.size());
        m_socket->Send("\r\n", 2);
    }
}

// Run for each reply line while a command waits for its reply.
void TCustomSmtpClient::EvaluateReply()
{
    TriggerDisplay(QStringLiteral("< ") + m_lastResponse);
    m_replyLines.append(m_lastResponse);
    const ReplyCode reply = parseReplyCode(m_replyLine);
    m_statusCode = reply.code;
    if (reply.continuation)
        return;
    // The accepted codes end with 0, so a line without a code is never accepted.
    bool accepted = false;
    for (const int* code = m_acceptCodes; *code != 0; ++code)
        accepted = accepted || *code == m_statusCode;
    if (accepted) {
        m_requestResult = 0;
    } else {
        m_requestResult = failureCode(m_statusCode);
        SetErrorMessage();
    }
    if (m_stepDone)
        (this->*m_stepDone)(); // the sequence goes on and decides what comes next
    else
        TriggerRequestDone(quint16(m_requestResult));
}

void TCustomSmtpClient::Helo()
{
    CheckReady();
    CheckConnected();
    ExecCommand(rqHelo, QStringLiteral("HELO ") + HeloName(), {250});
}

void TCustomSmtpClient::Vrfy()
{
    ExecCommand(rqVrfy, QStringLiteral("VRFY ") + HdrTo, {250});
}

void TCustomSmtpClient::MailFrom()
{
    ExecCommand(rqMailFrom, QStringLiteral("MAIL FROM:<") + smtptext::trimmed(FromName) + QLatin1Char('>'), {250});
}

void TCustomSmtpClient::RcptTo()
{
    if (RcptName.isEmpty())
        throw SmtpException(QString::fromLatin1(NoRecipient));
    CheckReady();
    CheckConnected();
    CheckStepArguments(stRcptTo); // every recipient, before the first is sent
    m_itemIndex = -1;
    RcptToNext();
}

void TCustomSmtpClient::RcptToNext()
{
    ++m_itemIndex;
    const Continuation next = m_itemIndex + 1 < RcptName.size() ? &TCustomSmtpClient::RcptToDone : nullptr;
    ExecCommand(rqRcptTo, QStringLiteral("RCPT TO:<") + smtptext::trimmed(RcptName[m_itemIndex]) + QLatin1Char('>'),
                {250, 251}, next);
}

// A rejected recipient does not stop the others: the reply to the last one
// decides, and ErrorMessage keeps the first rejection.
void TCustomSmtpClient::RcptToDone()
{
    m_state = csBetweenSteps; // directly: no state change is reported between recipients
    RcptToNext();
}

void TCustomSmtpClient::Quit()
{
    CheckReady();
    if (m_connected) {
        ExecCommand(rqQuit, QStringLiteral("QUIT"), {221});
        return;
    }
    // Nothing to quit: a success at once, and nothing is sent.
    if (!m_inComposite)
        m_requestKind = rqQuit;
    m_requestDoneFlag = false;
    TriggerRequestDone(0);
}

void TCustomSmtpClient::Rset()
{
    ExecCommand(rqRset, QStringLiteral("RSET"), {250});
}

// Drops the connection at once: no QUIT is sent and nothing is awaited. A
// request in flight completes with 10004 (the lookup or connect is answered
// with it, or the session closes inside the socket's abort).
void TCustomSmtpClient::Abort()
{
    SetState(csAborting);
    m_socket->CancelDnsLookup();
    m_socket->Abort();
    SetState(csReady);
}

// ---- Composite requests --------------------------------------------------

void TCustomSmtpClient::OpenSession()
{
    StartComposite(rqOpenSession, OpenSessionSteps());
}

void TCustomSmtpClient::SendMail()
{
    StartComposite(rqSendMail, stMailFrom | stRcptTo | stData);
}

void TCustomSmtpClient::StartComposite(TSmtpRequest kind, unsigned steps)
{
    if (m_connected && (steps & stConnect))
        throw SmtpException(QString::fromLatin1(AlreadyConnected));
    CheckReady();
    CheckStepArguments(steps);
    m_requestKind = kind;
    m_requestResult = 0;
    m_pendingSteps = steps;
    m_compositeResult = 0;
    m_inComposite = true;
    m_lastResponse.clear();
    m_errorMessage.clear();
    RunNextStep();
}

// The texts the steps will send are checked before the first step starts,
// so that a line break in an address or header value refuses the whole
// request before anything goes to the server.
void TCustomSmtpClient::CheckStepArguments(unsigned steps) const
{
    using smtptext::breaksLine;
    bool bad = false;
    if (steps & (stHelo | stEhlo | stStartTls))
        bad = bad || breaksLine(SignOn);
    if (steps & stVrfy)
        bad = bad || breaksLine(HdrTo);
    if (steps & stMailFrom)
        bad = bad || breaksLine(smtptext::trimmed(FromName));
    if (steps & stRcptTo)
        for (const QString& rcpt : RcptName)
            bad = bad || breaksLine(smtptext::trimmed(rcpt));
    if (bad)
        throw SmtpException(QString::fromLatin1(BadCommand));
    if ((steps & stData) && (breaksLine(HdrFrom) || breaksLine(HdrTo) || breaksLine(HdrSubject) || breaksLine(CharSet)))
        throw SmtpException(QString::fromLatin1(BadHeader));
}

void TCustomSmtpClient::RunNextStep()
{
    if (m_state == csAborting) {
        m_pendingSteps = 0;
        m_compositeResult = 426;
        m_errorMessage = QStringLiteral("426 Operation aborted.");
    }
    m_nextStepHandler = &TCustomSmtpClient::RunNextStep;
    for (const StepRequest& next : StepOrder) {
        if (!(m_pendingSteps & next.step))
            continue;
        m_pendingSteps &= ~unsigned(next.step);
        try {
            (this->*next.request)();
        } catch (...) {
            EndComposite(); // a refused step ends its composite without a completion
            throw;
        }
        return;
    }
    m_pendingSteps = 0;
    m_nextStepHandler = nullptr;
    m_requestDoneFlag = false;
    TriggerRequestDone(quint16(m_compositeResult));
}

void TCustomSmtpClient::EndComposite()
{
    m_pendingSteps = 0;
    m_nextStepHandler = nullptr;
    m_inComposite = false;
}

// ---- Completion ----------------------------------------------------------

void TCustomSmtpClient::TriggerRequestDone(quint16 Error)
{
    if (m_requestDoneFlag)
        return;
    m_requestDoneFlag = true;

    // A step of a composite succeeded: the next one starts.
    if (Error == 0 && m_nextStepHandler) {
        if (m_state != csAborting)
            SetState(csBetweenSteps);
        (this->*m_nextStepHandler)();
        return;
    }

    // Socket errors and a lost connection count as failures; a reply code
    // recorded by EvaluateReply stays.
    if (Error == 0)
        m_requestResult = 0;
    else if (m_requestResult == 0)
        m_requestResult = Error;
    EndComposite();
    SetState(csReady);
    PostRequestDone(Error);
}

// OnRequestDone never runs inside a request call: it is delivered from the
// event loop, and reads RequestKind as it is then.
void TCustomSmtpClient::PostRequestDone(quint16 error)
{
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            if (OnRequestDone)
                runGuarded([&] { OnRequestDone(this, m_requestKind, error); });
        },
        Qt::QueuedConnection);
}
