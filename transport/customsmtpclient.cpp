// The request engine of the SMTP client: requests, the reply reader, the
// evaluation of replies, composite requests, completion and abort. The
// secure session is in securesession.cpp, the message transfer of Data in
// datatransfer.cpp.
//
// Followed: RFC 5321 (the SMTP client: commands, reply codes and
// multi-line replies, the HELO fallback after EHLO), RFC 3207 (STARTTLS),
// RFC 8314 (TLS from the first byte), RFC 4954 with RFC 4616 (AUTH LOGIN
// and PLAIN), RFC 5322 (the message header), RFC 3463 with RFC 2034 (the
// enhanced status codes of the recipients' outcomes).
//
// One state machine: each command sets the reply it awaits (Awaiting), and
// EvaluateReply decides in one switch what follows the final reply line.
// A pipelined transaction (RFC 2920) is the same steps with their commands
// sent together; its replies pass through GroupReplied, in order.
#include "customsmtpclient.h"

#include "platform/addrspec.h"
#include "transport/eventerrors.h"
#include "transport/headertext.h"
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

} // namespace

// An address that is not one (RFC 3463 5.1.3: bad destination mailbox address syntax).
const TCustomSmtpClient::Refusal TCustomSmtpClient::NotAnAddress{501, "5.1.3", "not an e-mail address"};
// RFC 6531 3.5: a message that needs SMTPUTF8, to a server without it.
const TCustomSmtpClient::Refusal TCustomSmtpClient::NoSmtpUtf8{
    553, "5.6.7", "The server does not accept international addresses (SMTPUTF8)"};

TCustomSmtpClient::StepList::StepList(std::initializer_list<Step> steps)
{
    for (const Step step : steps)
        add(step);
}

void TCustomSmtpClient::StepList::add(Step step)
{
    m_steps[m_count++] = step;
}

bool TCustomSmtpClient::StepList::contains(Step step) const
{
    return std::find(m_steps, m_steps + m_count, step) != m_steps + m_count;
}

TCustomSmtpClient::TCustomSmtpClient(QObject* parent, std::unique_ptr<ClientSocket> socket)
    : QObject(parent),
      m_socket(socket ? std::move(socket) : std::make_unique<QtClientSocket>()),
      m_lineBuffer(LineBufferSize)
{
    m_socket->OnDnsLookupDone = [this](int error) { RunEventHandler([&] { DnsLookupDone(error); }); };
    m_socket->OnSessionConnected = [this](int error) { RunEventHandler([&] { SessionConnected(error); }); };
    m_socket->OnDataAvailable = [this] { RunEventHandler([&] { DataAvailable(); }); };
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

// The body's next line: from OnGetData, or the next of BodyRows. Either is
// text, encoded as the header declared it.
void TCustomSmtpClient::TriggerGetData(int LineNum, char* MsgLine, int MaxLen, bool& More)
{
    m_textLine = m_sendingRows || OnGetData;
    if (m_sendingRows) {
        More = LineNum >= 1 && LineNum <= m_rowLines.size();
        if (More)
            smtptext::putLine(MsgLine, MaxLen, m_rowLines[LineNum - 1]);
    } else if (OnGetData) {
        OnGetData(this, LineNum, MsgLine, MaxLen, More);
    } else {
        More = false;
    }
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

void TCustomSmtpClient::TriggerEndOfData()
{
    if (OnEndOfData)
        OnEndOfData(this);
}

// ---- State and checks ----------------------------------------------------

void TCustomSmtpClient::SetState(TSmtpClientState state, bool reported)
{
    if (m_state == state)
        return;
    m_state = state;
    if (reported)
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

void TCustomSmtpClient::AbortFor(int statusCode, const QString& reason)
{
    DecideOpenLost(reason);
    Abort(); // a request in flight completes with 10004
    m_statusCode = statusCode;
    m_errorMessage = reason;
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
    m_authRefused = false;
    m_reply.clear();
    m_requestResult = 0;
    m_eightBitBody = false;
    SetState(csDnsLookup);
    m_socket->OnDataSent = nullptr;
    m_socket->DnsLookup(Host); // a dotted address is answered inside this call
}

void TCustomSmtpClient::SocketFailure(int error)
{
    m_lastResponse = socketerror::replyText(error);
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
        StartHandshake(Awaiting::ImplicitHandshake); // TLS from the first byte: the greeting comes over it
    else
        WaitGreeting();
}

void TCustomSmtpClient::WaitGreeting()
{
    Await(Awaiting::Greeting);
    SetState(csWaitGreeting);
}

void TCustomSmtpClient::GreetingReplied()
{
    if (m_requestResult == 0) {
        SetState(csConnected);
        TriggerSessionConnected(0);
        TriggerRequestDone(0);
        return;
    }
    // Refused: the close fails the request with 10004 (SessionClosed).
    m_socket->Close();
}

// ---- Reading replies -----------------------------------------------------

void TCustomSmtpClient::DataAvailable()
{
    for (;;) {
        const int count = m_reply.receive([this](char* space, int room) { return m_socket->Receive(space, room); });
        if (count <= 0)
            return;
        for (;;) {
            switch (m_reply.nextLine(m_replyLine)) {
            case ReplyReader::Cut::NeedMore: break;
            case ReplyReader::Cut::TooLong: ReplyLineFailure(QStringLiteral("500 Reply line too long")); return;
            case ReplyReader::Cut::Line:
                TakeReplyLine();
                HandleReplyLine();
                if (m_socket->State() != wsConnected)
                    return; // a handler ended the session; what is left belongs to it
                continue;
            }
            break; // NeedMore: read again
        }
    }
}

void TCustomSmtpClient::TakeReplyLine()
{
    m_lastResponse = QString::fromLatin1(m_replyLine);
    TriggerResponse(m_lastResponse);
}

void TCustomSmtpClient::HandleReplyLine()
{
    if (AwaitsReply())
        EvaluateReply();
    else
        TriggerDisplay(QStringLiteral("< ") + m_lastResponse);
}

bool TCustomSmtpClient::AwaitsReply() const
{
    return m_awaiting != Awaiting::Nothing && m_awaiting != Awaiting::Handshake
        && m_awaiting != Awaiting::ImplicitHandshake;
}

// A reply line that cannot be cut, or a reply too long to keep, leaves the
// reply stream out of step for good: the request in flight fails and the
// session is dropped.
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
    DecideOpenLost(text);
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
template <class F> void TCustomSmtpClient::RunEventHandler(F&& handler)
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
    smtp::runReportingErrors([&] { FailInFlight(failure); });
}

void TCustomSmtpClient::SessionClosed(int error)
{
    m_connected = false;
    DecideOpenLost(socketerror::replyText(socketerror::Interrupted));
    TriggerSessionClosed(quint16(error));
    TriggerRequestDone(socketerror::Interrupted);
}

// ---- Commands and their replies ------------------------------------------

// The reply codes that let each command's request go on.
bool TCustomSmtpClient::Accepts(Awaiting awaiting, int code)
{
    switch (awaiting) {
    case Awaiting::Greeting:
    case Awaiting::StartTls: return code == 220;
    case Awaiting::Ehlo:
        // The refusals of a server that knows no EHLO (RFC 5321 4.1.4) lead to HELO.
        return code == 250 || code == 500 || code == 501 || code == 502 || code == 504 || code == 550;
    case Awaiting::AuthPlain:
    case Awaiting::AuthLoginPassword: return code == 235;
    case Awaiting::AuthOAuthBearer:
    case Awaiting::AuthXOAuth2: return code == 235 || code == 334;
    case Awaiting::AuthTokenErrorAck: // the exchange failed whatever the reply
        break;
    case Awaiting::AuthLogin:
    case Awaiting::AuthLoginUser: return code == 334;
    case Awaiting::RcptTo: return code == 250 || code == 251;
    case Awaiting::DataCommand: return code == 354;
    case Awaiting::Quit: return code == 221;
    case Awaiting::Helo:
    case Awaiting::HeloFallback:
    case Awaiting::FreshEhlo:
    case Awaiting::Vrfy:
    case Awaiting::MailFrom:
    case Awaiting::DataEnd:
    case Awaiting::Rset: return code == 250;
    case Awaiting::AbandonedDataEnd: // decides nothing: the transaction had failed
    case Awaiting::Nothing:
    case Awaiting::Handshake:
    case Awaiting::ImplicitHandshake: break;
    }
    return false;
}

// The request a command belongs to, when it runs on its own.
TSmtpRequest TCustomSmtpClient::RequestOf(Awaiting awaiting)
{
    switch (awaiting) {
    case Awaiting::Nothing:
    case Awaiting::Greeting:
    case Awaiting::ImplicitHandshake: return rqConnect;
    case Awaiting::Helo: return rqHelo;
    case Awaiting::Ehlo:
    case Awaiting::HeloFallback: return rqEhlo;
    case Awaiting::StartTls:
    case Awaiting::Handshake:
    case Awaiting::FreshEhlo: return rqStartTls;
    case Awaiting::AuthPlain:
    case Awaiting::AuthLogin:
    case Awaiting::AuthLoginUser:
    case Awaiting::AuthLoginPassword:
    case Awaiting::AuthOAuthBearer:
    case Awaiting::AuthXOAuth2:
    case Awaiting::AuthTokenErrorAck: return rqAuth;
    case Awaiting::Vrfy: return rqVrfy;
    case Awaiting::MailFrom: return rqMailFrom;
    case Awaiting::RcptTo: return rqRcptTo;
    case Awaiting::DataCommand:
    case Awaiting::DataEnd:
    case Awaiting::AbandonedDataEnd: return rqData;
    case Awaiting::Quit: return rqQuit;
    case Awaiting::Rset: return rqRset;
    }
    return rqConnect;
}

// The one place that says which reply comes next.
void TCustomSmtpClient::Await(Awaiting awaiting)
{
    m_awaiting = awaiting;
    m_replyLines.clear();
    m_replyBytes = 0;
}

void TCustomSmtpClient::ExecCommand(Awaiting awaiting, const QString& text, const QByteArray& wire)
{
    CheckReady();
    CheckConnected();
    if (smtptext::breaksLine(text))
        throw SmtpException(QString::fromLatin1(BadCommand));
    if (m_composing) {
        m_group.push_back({awaiting, text, wire.isEmpty() ? text.toUtf8() : wire});
        return;
    }
    DiscardUnawaitedInput();
    if (!m_inComposite)
        m_requestKind = RequestOf(awaiting);
    m_requestDoneFlag = false;
    Await(awaiting);
    SetState(csWaitReply);
    if (wire.isEmpty())
        SendCommand(text);
    else
        SendLine(text, wire);
}

// Whatever the server sent before a command cannot be the reply to it: it
// is shown as the server's and dropped, so that it never decides the
// outcome of the command (as before the TLS handshake). A line cut short
// here goes with it.
void TCustomSmtpClient::DiscardUnawaitedInput()
{
    do {
        while (m_reply.nextLine(m_replyLine) == ReplyReader::Cut::Line) {
            TakeReplyLine();
            TriggerDisplay(QStringLiteral("< ") + m_lastResponse);
        }
        m_reply.clear();
    } while (m_reply.receive([this](char* space, int room) { return m_socket->Receive(space, room); }) > 0);
}

void TCustomSmtpClient::SendCommand(const QString& Cmd)
{
    SendLine(Cmd, Cmd.toUtf8()); // only an SMTPUTF8 address is not ASCII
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

// Run for each line of the reply awaited; the final line decides what
// follows. A reply that fails its command ends the request with its code,
// except where the case below says otherwise.
void TCustomSmtpClient::EvaluateReply()
{
    TriggerDisplay(QStringLiteral("< ") + m_lastResponse);
    if (!KeepReplyLine()) {
        ReplyLineFailure(QStringLiteral("500 Reply too long"));
        return;
    }
    const ReplyCode reply = parseReplyCode(m_replyLine);
    m_statusCode = reply.code;
    if (reply.continuation)
        return;
    if (!AwaitsReply())
        return; // a handler of the line ended the request meanwhile
    const Awaiting replied = std::exchange(m_awaiting, Awaiting::Nothing);
    // A line without a usable code is never accepted.
    m_requestResult = Accepts(replied, m_statusCode) ? 0 : failureCode(m_statusCode);
    if (m_requestResult != 0)
        SetRefusal(replied);
    RecipientsReplied(replied);
    if (m_inGroup) {
        GroupReplied(replied);
        return;
    }

    // A refusal ends its request, but for the replies that decide it themselves.
    const bool decidesRefusal = replied == Awaiting::Greeting || replied == Awaiting::StartTls
        || replied == Awaiting::RcptTo || replied == Awaiting::AbandonedDataEnd;
    if (m_requestResult != 0 && !decidesRefusal) {
        TriggerRequestDone(quint16(m_requestResult));
        return;
    }
    switch (replied) {
    case Awaiting::Greeting: GreetingReplied(); break;
    case Awaiting::StartTls: StartTlsReplied(); break;
    case Awaiting::RcptTo: RcptToReplied(); break;
    case Awaiting::Ehlo: EhloReplied(); break;
    case Awaiting::FreshEhlo: CapabilitiesReplied(); break;
    case Awaiting::AuthLogin: AuthLoginReplied(); break;
    case Awaiting::AuthLoginUser: AuthLoginUserReplied(); break;
    case Awaiting::AuthOAuthBearer:
    case Awaiting::AuthXOAuth2: TokenAuthReplied(replied); break;
    case Awaiting::DataCommand: DataCommandReplied(); break;
    case Awaiting::AbandonedDataEnd: EndFailedGroup(); break;
    default: // the reply ends its request
        TriggerRequestDone(0);
        break;
    }
}

// The reply is kept whole for its final line (EHLO's capabilities), but no
// server can make it grow without end.
bool TCustomSmtpClient::KeepReplyLine()
{
    m_replyBytes += m_replyLine.size() + 2;
    if (m_replyLines.size() >= MaxReplyLines || m_replyBytes > MaxReplyBytes)
        return false;
    m_replyLines.append(m_lastResponse);
    return true;
}

void TCustomSmtpClient::Helo()
{
    CheckReady();
    CheckConnected();
    ExecCommand(Awaiting::Helo, QStringLiteral("HELO ") + HeloName());
}

void TCustomSmtpClient::Vrfy()
{
    ExecCommand(Awaiting::Vrfy, QStringLiteral("VRFY ") + HdrTo);
}

// The parameters say what the transaction carries: an 8-bit body declared
// short-lined (RFC 6152), international addresses (RFC 6531).
void TCustomSmtpClient::MailFrom()
{
    CheckReady();
    CheckConnected();
    BeginTransaction();
    if (RefusesTransaction(rqMailFrom))
        return;
    const QString from = headertext::addrSpec(FromName);
    const QStringList addresses = SendableAddresses();
    const bool eightBit = DeclaredBodyText() == btShortLines && m_capabilities.eightBitMime;
    QString command = QStringLiteral("MAIL FROM:<") + headertext::asciiDomain(from) + QLatin1Char('>');
    if (eightBit)
        command += QLatin1String(" BODY=8BITMIME");
    if (std::any_of(addresses.cbegin(), addresses.cend(), headertext::needsSmtpUtf8))
        command += QLatin1String(" SMTPUTF8");
    ExecCommand(Awaiting::MailFrom, command);
    m_eightBitBody = eightBit;
}

// An address with a non-ASCII local part cannot go to a server that does
// not offer SMTPUTF8.
bool TCustomSmtpClient::RefusesInternational(const QStringList& addresses) const
{
    return !m_capabilities.smtpUtf8 && std::any_of(addresses.cbegin(), addresses.cend(), headertext::needsSmtpUtf8);
}

// A transaction that begins on its own: RcptTo outside SendMail.
void TCustomSmtpClient::RcptTo()
{
    if (RcptName.isEmpty())
        throw SmtpException(QString::fromLatin1(NoRecipient));
    CheckReady();
    CheckConnected();
    if (!m_inComposite && !m_composing) {
        BeginTransaction();
        if (RefusesTransaction(rqRcptTo))
            return;
    }
    m_itemIndex = -1;
    do // a pipelined group takes every recipient's command at once
        RcptToNext();
    while (m_composing && NextSendable(m_itemIndex) < m_transaction.recipients.size());
}

void TCustomSmtpClient::RcptToNext()
{
    m_itemIndex = NextSendable(m_itemIndex);
    ExecCommand(Awaiting::RcptTo,
                QStringLiteral("RCPT TO:<")
                    + headertext::asciiDomain(headertext::addrSpec(m_transaction.recipients[m_itemIndex].Address))
                    + QLatin1Char('>'));
}

// A rejected recipient does not stop the others: the reply to the last one
// decides, and ErrorMessage keeps the first rejection.
void TCustomSmtpClient::RcptToReplied()
{
    if (NextSendable(m_itemIndex) >= m_transaction.recipients.size()) {
        TriggerRequestDone(quint16(m_requestResult));
        return;
    }
    SetState(csBetweenSteps, false);
    RcptToNext();
}

void TCustomSmtpClient::Quit()
{
    CheckReady();
    if (m_connected) {
        ExecCommand(Awaiting::Quit, QStringLiteral("QUIT"));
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
    ExecCommand(Awaiting::Rset, QStringLiteral("RSET"));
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
    StartComposite(rqSendMail, {Step::MailFrom, Step::RcptTo, Step::Data});
}

// Everything the call can refuse is checked before anything changes: the
// first step's own refusals and the texts of every step.
void TCustomSmtpClient::StartComposite(TSmtpRequest kind, StepList steps)
{
    const bool connects = steps.first() == Step::Connect;
    if (m_connected && connects)
        throw SmtpException(QString::fromLatin1(AlreadyConnected));
    CheckReady();
    CheckStepArguments(steps);
    if (!connects)
        CheckConnected();
    const bool pipelined = kind == rqSendMail && Pipelines();
    if (pipelined) {
        ComposeGroup(steps); // refuses, as a first step would, before anything changes
        steps = {};
    }
    m_requestKind = kind;
    m_requestResult = 0;
    m_steps = steps;
    m_compositeResult = 0;
    m_inComposite = true;
    m_lastResponse.clear();
    m_errorMessage.clear();
    if (pipelined)
        SendGroup();
    else
        RunNextStep();
}

// The texts the steps will send are checked before the first step starts,
// so that a line break in an address or header value refuses the whole
// request before anything goes to the server.
void TCustomSmtpClient::CheckStepArguments(const StepList& steps) const
{
    using smtptext::breaksLine;
    bool bad = false;
    if (steps.contains(Step::Helo) || steps.contains(Step::Ehlo) || steps.contains(Step::StartTls))
        bad = bad || breaksLine(SignOn);
    if (steps.contains(Step::MailFrom))
        bad = bad || breaksLine(smtptext::trimmed(FromName));
    // A recipient's address with a line break is no address: refused on its
    // own (Recipients()), and never sent.
    if (bad)
        throw SmtpException(QString::fromLatin1(BadCommand));
    // A transaction refused at once sends no header.
    const bool refusedAtOnce = steps.contains(Step::MailFrom) && TransactionRefusal();
    if (steps.contains(Step::Data) && !refusedAtOnce
        && (breaksLine(HdrFrom) || breaksLine(HdrTo) || breaksLine(HdrSubject) || breaksLine(BodyCharSet())))
        throw SmtpException(QString::fromLatin1(BadHeader));
}

void TCustomSmtpClient::RunNextStep()
{
    if (m_state == csAborting) {
        m_steps = {};
        m_compositeResult = 426;
        m_errorMessage = QStringLiteral("426 Operation aborted.");
    }
    if (m_steps.done()) {
        EndComposite();
        m_requestDoneFlag = false;
        TriggerRequestDone(quint16(m_compositeResult));
        return;
    }
    try {
        StartStep(m_steps.take());
    } catch (...) {
        EndComposite(); // a refused step ends its composite without a completion
        throw;
    }
}

// Through the virtual requests, so that a subclass's own take part.
void TCustomSmtpClient::StartStep(Step step)
{
    switch (step) {
    case Step::Connect: Connect(); break;
    case Step::Helo: Helo(); break;
    case Step::Ehlo: Ehlo(); break;
    case Step::StartTls: StartTls(); break;
    case Step::Auth: Auth(); break;
    case Step::MailFrom: MailFrom(); break;
    case Step::RcptTo: RcptTo(); break;
    case Step::Data: Data(); break;
    }
}

void TCustomSmtpClient::EndComposite()
{
    m_steps = {};
    m_inComposite = false;
    m_inGroup = false;
    m_groupReplies.clear();
}

// ---- Pipelining (RFC 2920) -------------------------------------------------

// Where the last EHLO offered PIPELINING. A transaction refused before
// anything is sent goes step by step, and fails as it does there.
bool TCustomSmtpClient::Pipelines() const
{
    return m_capabilities.pipelining && !TransactionRefusal();
}

// The steps run through the virtual requests, as they do one by one, but
// each command is only composed. Whatever one of them refuses (a header
// line that OnProcessHeader broke) refuses the call with nothing sent.
void TCustomSmtpClient::ComposeGroup(StepList steps)
{
    m_group.clear();
    m_composing = true;
    const Transaction last = m_transaction;
    try {
        while (!steps.done())
            StartStep(steps.take());
    } catch (...) {
        m_composing = false;
        m_group.clear();
        m_transaction = last; // no transaction began
        throw;
    }
    m_composing = false;
}

// The group leaves in one write; its replies are awaited in its order.
void TCustomSmtpClient::SendGroup()
{
    DiscardUnawaitedInput();
    m_requestDoneFlag = false;
    m_groupResult = 0;
    m_groupReplies.clear();
    for (const ComposedCommand& command : m_group)
        m_groupReplies.push_back(command.awaiting);
    Await(m_groupReplies.front());
    m_groupReplies.pop_front();
    m_inGroup = true;
    SetState(csWaitReply);
    for (size_t i = 0; i < m_group.size(); ++i) {
        const ComposedCommand& command = m_group[i];
        TriggerCommand(command.shown);
        TriggerDisplay(QStringLiteral("> ") + command.shown);
        if (m_socket->State() != wsConnected)
            continue;
        m_socket->PutDataInSendBuffer(command.wire.constData(), command.wire.size());
        if (i + 1 < m_group.size())
            m_socket->PutDataInSendBuffer("\r\n", 2);
        else
            m_socket->Send("\r\n", 2);
    }
    m_group.clear();
}

// Each reply of the group decides what it decides step by step: a refused
// MAIL FROM fails the transaction, the reply to the last RCPT TO decides
// the recipients, DATA's decides the rest. The commands after the one that
// failed have gone already: their replies are read, and change nothing.
void TCustomSmtpClient::GroupReplied(Awaiting replied)
{
    if (replied != Awaiting::DataCommand) {
        const bool decides = replied == Awaiting::MailFrom || m_groupReplies.front() != Awaiting::RcptTo;
        if (m_groupResult == 0 && decides)
            m_groupResult = m_requestResult;
        Await(m_groupReplies.front());
        m_groupReplies.pop_front();
        return;
    }
    m_inGroup = false;
    if (m_groupResult == 0) {
        if (m_requestResult == 0)
            DataCommandReplied();
        else
            TriggerRequestDone(quint16(m_requestResult));
        return;
    }
    if (m_requestResult == 0 && m_transaction.rcptAccepted) {
        // The server took DATA for the recipients it accepted, and an
        // empty message would reach them: the session is dropped instead,
        // and the server discards the transaction.
        EndFailedGroup();
        m_socket->OnDataSent = nullptr;
        m_socket->Abort();
        return;
    }
    if (m_requestResult == 0) {
        // The server took DATA although the transaction had failed with no
        // recipient (RFC 2920 3.1): an empty message ends it, and it still fails.
        SetState(csBetweenSteps, false);
        ExecCommand(Awaiting::AbandonedDataEnd, QStringLiteral("."));
        return;
    }
    // DATA refused too: the transaction is over. A caller that goes on in
    // this session sends RSET, as after any failed transaction.
    EndFailedGroup();
}

// The request fails with the code that failed the transaction first.
void TCustomSmtpClient::EndFailedGroup()
{
    m_requestResult = m_groupResult;
    TriggerRequestDone(quint16(m_groupResult));
}

// ---- The recipients' outcomes --------------------------------------------

TSmtpRcptResult TCustomSmtpClient::RefusedFor(const Refusal& refusal)
{
    return {QString(), roRefused, refusal.code, QString::fromLatin1(refusal.status), QString::fromLatin1(refusal.text),
            false};
}

// A line break anywhere in the entry, also in a name before "<…>", makes
// it none: it cannot be told what was meant.
bool TCustomSmtpClient::Sendable(const QString& rcpt)
{
    return !smtptext::breaksLine(smtptext::trimmed(rcpt)) && addrspec::isAddrSpec(headertext::addrSpec(rcpt));
}

// The envelope's addresses that go to the server: the sender's and those
// of the recipients the client sends.
QStringList TCustomSmtpClient::SendableAddresses() const
{
    QStringList addresses{headertext::addrSpec(FromName)};
    for (const QString& rcpt : RcptName)
        if (Sendable(rcpt))
            addresses.append(headertext::addrSpec(rcpt));
    return addresses;
}

// Why the client will not start the transaction at all, or none.
const TCustomSmtpClient::Refusal* TCustomSmtpClient::TransactionRefusal() const
{
    const QStringList addresses = SendableAddresses();
    if (!RcptName.isEmpty() && addresses.size() == 1)
        return &NotAnAddress;
    if (RefusesInternational(addresses))
        return &NoSmtpUtf8;
    return nullptr;
}

// The transaction fails before anything is sent, so that a run counts its
// recipients and goes on; they are refused with the client's reason.
bool TCustomSmtpClient::RefusesTransaction(TSmtpRequest kind)
{
    const Refusal* refusal = TransactionRefusal();
    if (!refusal)
        return false;
    DecideOpen(RefusedFor(*refusal));
    BeginFailure(kind, QString::fromLatin1(refusal->text));
    m_statusCode = m_requestResult = refusal->code;
    TriggerRequestDone(quint16(refusal->code));
    return true;
}

// The transaction's recipients are RcptName's entries now; an entry that
// is no address is refused at once and never sent.
void TCustomSmtpClient::BeginTransaction()
{
    m_transaction = {};
    for (const QString& rcpt : std::as_const(RcptName)) {
        TSmtpRcptResult recipient;
        recipient.Address = rcpt;
        if (!Sendable(rcpt)) {
            Decide(recipient, RefusedFor(NotAnAddress));
            SetErrorMessage(recipient.Text);
        }
        m_transaction.recipients.append(recipient);
    }
}

// The recipient after index whose RCPT TO goes to the server, or the count
// when there is none.
qsizetype TCustomSmtpClient::NextSendable(qsizetype index) const
{
    qsizetype next = index + 1;
    while (next < m_transaction.recipients.size() && m_transaction.recipients[next].Outcome != roPending)
        ++next;
    return next;
}

// What the reply being evaluated makes of a recipient: accepted when the
// command's request goes on, else refused for now (4xx) or for good.
TSmtpRcptResult TCustomSmtpClient::ReplyResult(TSmtpRcptOutcome accepted) const
{
    TSmtpRcptResult result;
    if (m_requestResult == 0)
        result.Outcome = accepted;
    else
        result.Outcome = m_statusCode >= 400 && m_statusCode < 500 ? roDeferred : roRefused;
    result.Code = m_statusCode;
    const ReplyCode reply = parseReplyCode(m_replyLine);
    const QByteArrayView text = QByteArrayView(m_replyLine).sliced(reply.textAt);
    result.Status = QString::fromLatin1(enhancedStatus(text, m_statusCode));
    result.Text = m_lastResponse.mid(reply.textAt);
    result.Replied = true;
    return result;
}

// Each reply decides the recipients it answers for: RCPT TO's its own
// recipient; MAIL FROM, the last RCPT TO and DATA, when they fail the
// transaction, and the end of data's reply every recipient still open. No
// reply changes what an earlier one decided: with PIPELINING the refusal of
// DATA that follows refused recipients ("554 no valid recipients") decides
// nothing. A reply other than the one due (250 to DATA) fails as a refusal:
// such a server answers the same way every time.
void TCustomSmtpClient::RecipientsReplied(Awaiting replied)
{
    const bool failed = m_requestResult != 0;
    switch (replied) {
    case Awaiting::MailFrom:
    case Awaiting::DataCommand:
        if (failed)
            DecideOpen(ReplyResult(roAccepted));
        break;
    case Awaiting::RcptTo: {
        const qsizetype due = NextSendable(-1);
        if (due >= m_transaction.recipients.size())
            break; // MAIL FROM failed: its reply has decided every one
        const TSmtpRcptResult result = ReplyResult(roAccepted);
        Decide(m_transaction.recipients[due], result);
        m_transaction.rcptAccepted = m_transaction.rcptAccepted || !failed;
        if (failed && NextSendable(due) >= m_transaction.recipients.size())
            DecideOpen(result); // the last one's refusal ends the transaction
        break;
    }
    case Awaiting::DataEnd: DecideOpen(ReplyResult(roSent)); break;
    default: break;
    }
}

// The recipient keeps its address and takes everything else from by.
void TCustomSmtpClient::Decide(TSmtpRcptResult& recipient, const TSmtpRcptResult& by)
{
    QString address = std::move(recipient.Address);
    recipient = by;
    recipient.Address = std::move(address);
}

void TCustomSmtpClient::DecideOpen(const TSmtpRcptResult& by)
{
    for (TSmtpRcptResult& recipient : m_transaction.recipients)
        if (recipient.Outcome == roPending || recipient.Outcome == roAccepted)
            Decide(recipient, by);
}

// The connection ended under the transaction: nothing arrived before the
// end of data went, and after it the message may have.
void TCustomSmtpClient::DecideOpenLost(const QString& reason)
{
    DecideOpen({QString(), m_transaction.dataEndSent ? roUnknown : roDeferred, 0, QString(), reason, false});
}

// ---- Completion ----------------------------------------------------------

void TCustomSmtpClient::TriggerRequestDone(quint16 Error)
{
    if (m_requestDoneFlag)
        return;
    m_requestDoneFlag = true;

    // A step of a composite succeeded: the next one starts.
    if (Error == 0 && m_inComposite) {
        if (m_state != csAborting)
            SetState(csBetweenSteps);
        RunNextStep();
        return;
    }

    // Socket errors and a lost connection count as failures; a reply code
    // recorded by EvaluateReply stays.
    if (Error == 0)
        m_requestResult = 0;
    else if (m_requestResult == 0)
        m_requestResult = Error;
    EndComposite();
    m_awaiting = Awaiting::Nothing;
    SetState(csReady);
    PostRequestDone(Error);
}

// OnRequestDone never runs inside a request call: it is delivered from the
// event loop, and reads RequestKind as it is then. It fires only if it was
// hooked when the request completed: with nobody to tell, nothing is posted
// (a posted call wakes the event loop once more).
void TCustomSmtpClient::PostRequestDone(quint16 error)
{
    if (!OnRequestDone)
        return;
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            if (OnRequestDone)
                smtp::runReportingErrors([&] { OnRequestDone(this, m_requestKind, error); });
        },
        Qt::QueuedConnection);
}
