#pragma once

#include "transport/capabilities.h"
#include "transport/clientsocket.h"
#include "transport/plainbody.h"
#include "transport/recipientresult.h"
#include "transport/replyreader.h"
#include "transport/smtpexception.h"
#include "transport/smtptypes.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QFile;

// An event-driven SMTP client (RFC 5321, client side; the message as RFC
// 5322 lays it out). Every operation is a request: the call checks its
// preconditions, sends one command or starts the connection, and returns at
// once; the request completes later, when the server's reply has been read,
// and OnRequestDone reports it from the event loop. Two composite requests
// chain several: OpenSession (Connect, Helo) and SendMail (MailFrom, RcptTo,
// Data). When the server offers PIPELINING, SendMail sends MAIL FROM, every
// RCPT TO and DATA in one write and reads their replies in order (RFC 2920).
//
// Outcomes are completion codes: 0, the server's failing reply code, or a
// socket error number (10004 when the connection closed under the request).
// A call that cannot be accepted raises SmtpException instead, before
// anything is sent and without changing the state. Each recipient of a
// transaction has an outcome of its own besides (Recipients()).
//
// One session at a time, in the thread that created the client. Events are
// fired through the virtual Trigger operations, so a subclass extends the
// client by overriding them.
class TCustomSmtpClient : public QObject {
public:
    // The client drives socket, or a QtClientSocket when it is empty (tests
    // bring one that plays the server in memory).
    explicit TCustomSmtpClient(QObject* parent = nullptr, std::unique_ptr<ClientSocket> socket = {});
    ~TCustomSmtpClient() override;

    // Properties.
    QString Host;                              // host name or dotted IPv4 address
    QString Port = QStringLiteral("smtp");     // port number or service name
    QString SignOn;                            // the EHLO name when it is a domain or address literal
    QString FromName;                          // MAIL FROM address ("<…>" taken from "Name <…>")
    QStringList RcptName;                      // RCPT TO addresses, in order
    QString HdrFrom;                           // the From header: an address, or "Name <address>"
    QString HdrTo;                             // the To header (as HdrFrom) and the VRFY argument
    QString HdrSubject;                        // the Subject header, any Unicode text
    QString CharSet = QStringLiteral("utf-8"); // charset of the body's Content-Type (of OnGetData's lines)
    TSmtpBodyText BodyText = btAnyText;        // what OnGetData's lines are known to be
    qint32 Tag = 0;                            // free for the user
    TSmtpSecurity Security = smtpSecurityNone;
    QString AuthUser; // AUTH in OpenSession when not empty
    QString Password; // sent only over TLS; the echo shows "****"
    // An OAuth 2.0 access token: when not empty, AUTH signs in with it
    // (OAUTHBEARER, else XOAUTH2) instead of the password, under the same rules.
    QString OAuthToken;
    // For tests only: a PEM file whose authorities are the only trust
    // anchors for the server's certificate. Empty: the system's trust store.
    QString CaFile;

    // The first failure since the last composite request started.
    QString ErrorMessage() const { return m_errorMessage; }
    // The last reply line received, without its CR LF (or a socket error text).
    QString LastResponse() const { return m_lastResponse; }
    TSmtpClientState State() const { return m_state; }
    bool Connected() const { return m_connected; }
    TSmtpRequest RequestKind() const { return m_requestKind; }
    // Code of the last reply line parsed; 500 after a socket error.
    int StatusCode() const { return m_statusCode; }
    // 0 while the current request succeeds, else the code that failed it.
    int RequestResult() const { return m_requestResult; }
    // The message body as rows of text, without line ends. Each message's
    // body is the first of these, as it stands when Data starts:
    // - OnGetData's lines, while it is hooked, as BodyText and CharSet
    //   declare them;
    // - the rows, once SetBodyRows has been called (an empty list is an
    //   empty body), declared by the client itself; BodyText and CharSet
    //   are not read. ASCII rows go as they are ("7bit"), 8-bit rows as they
    //   are where the server offers 8BITMIME ("8bit"), and in quoted-
    //   printable otherwise, or when a row is longer than 998 bytes in UTF-8
    //   (a leading "." counted twice, as it goes doubled). The charset is
    //   "us-ascii" for ASCII rows that all fit, else "utf-8";
    // - an empty body, as BodyText and CharSet declare it.
    // The call prepares the rows, once for all the messages that send them
    // (the same rows again cost a comparison); a message under way keeps
    // the rows it started with.
    QStringList BodyRows() const { return m_plainBody.rows(); }
    void SetBodyRows(const QStringList& rows);
    // The body's Content-Transfer-Encoding: "7bit", "8bit" or "quoted-printable".
    const char* BodyTransferEncoding() const;
    // The charset the body's Content-Type names: CharSet, or the one the
    // client chose for BodyRows.
    QString BodyCharSet() const;
    // The server refused the sign-in of the session last connected (its
    // reply to AUTH), as it does an access token that has expired.
    bool AuthRefused() const { return m_authRefused; }
    // What the server offered in its last reply to EHLO (none after HELO).
    const SmtpCapabilities& Capabilities() const { return m_capabilities; }
    // The recipients of the last transaction, in the order of RcptName when
    // it began (MailFrom, or RcptTo on its own), each decided as the
    // replies arrive. An entry that is not an e-mail address is refused at
    // once ("not an e-mail address", 501 5.1.3) and never sent; the others
    // go on without it. A transaction with no address to send, or with an
    // international one the server cannot take ("The server does not accept
    // international addresses (SMTPUTF8)", 553 5.6.7), fails before anything
    // is sent.
    const QList<TSmtpRcptResult>& Recipients() const { return m_transaction.recipients; }

    // Events.
    TSmtpDisplay OnDisplay;      // trace: "> " + command or data line, "< " + reply line
    TSmtpDisplay OnCommand;      // every command line sent
    TSmtpDisplay OnResponse;     // every reply line received
    TSmtpGetDataEvent OnGetData; // supplies the message body, line by line (before BodyRows)
    TSmtpHeaderLineEvent OnHeaderLine;
    TSmtpRequestDone OnRequestDone; // from the event loop, if hooked when the request completed
    TSmtpNotifyEvent OnStateChange;
    TSmtpSessionEvent OnSessionConnected; // the greeting was accepted
    TSmtpSessionEvent OnSessionClosed;    // the connection ended
    TSmtpProcessHeaderEvent OnProcessHeader;
    // The end of data "." of a message is about to go: from here on the
    // server may have the message. Not for the empty message that ends a
    // pipelined transaction whose recipients were all refused.
    TSmtpNotifyEvent OnEndOfData;

    // Requests.
    virtual void Connect();
    virtual void Helo();
    virtual void Vrfy();
    virtual void MailFrom();
    virtual void RcptTo();
    virtual void Data();
    virtual void Quit();
    virtual void Rset();
    virtual void Abort();
    virtual void OpenSession();
    virtual void SendMail();
    // The secure session's steps (securesession.cpp).
    virtual void Ehlo();     // EHLO; HELO when the server refuses it
    virtual void StartTls(); // STARTTLS, the handshake, a fresh EHLO
    // AUTH PLAIN, or LOGIN when the server offers only that; with OAuthToken
    // OAUTHBEARER, or XOAUTH2 when the server offers only that.
    virtual void Auth();

    // The body line limit handed to OnGetData, and the header line buffer's
    // size. In a 7bit or 8bit body a line longer than the 998 characters
    // SMTP allows on the wire fails the request before the end of the data;
    // in quoted-printable it goes out as several. There a handler that fills
    // all MaxLen bytes continues that line in its next call, so a line of
    // any length arrives whole (soft line breaks, RFC 2045 6.7); BodyRows
    // are cut the same way.
    static constexpr int MaxLineLength = 1023;
    static constexpr int LineBufferSize = 1024;
    // The longest line SMTP allows on the wire, without its CR LF (RFC 5321 4.5.3.1.6).
    static constexpr int MaxWireLineLength = 998;
    // The most of one reply that is kept, in lines and in bytes with their
    // CR LF; a longer reply fails its request with "500 Reply too long".
    static constexpr int MaxReplyLines = 1000;
    static constexpr qsizetype MaxReplyBytes = 64 * 1024;

protected:
    virtual void TriggerDisplay(const QString& Msg);
    virtual void TriggerCommand(const QString& Msg);
    virtual void TriggerResponse(const QString& Msg);
    virtual void TriggerRequestDone(quint16 Error);
    virtual void TriggerStateChange();
    virtual void TriggerGetData(int LineNum, char* MsgLine, int MaxLen, bool& More);
    virtual void TriggerHeaderLine(char* Line, int Size);
    virtual void TriggerProcessHeader(QStringList& HdrLines);
    virtual void TriggerSessionConnected(quint16 Error);
    virtual void TriggerSessionClosed(quint16 Error);
    virtual void TriggerEndOfData();
    virtual void SendCommand(const QString& Cmd);
    // Attachment files (used by TSmtpCli); a failure throws AttachmentException.
    virtual void OpenAttachment(QFile& file, const QString& fileName);
    virtual void EncodeAttachmentLine(QFile& file, QByteArray& line, bool& more);
    virtual void CloseAttachment(QFile& file);

    // For the synchronous layer: drops the connection for a reason it
    // decided itself, such as its time limit. As Abort, and the request in
    // flight and the recipients still open fail with that reason.
    void AbortFor(int statusCode, const QString& reason);

    // Data in two halves, for subclasses that prepare the message in
    // between: CheckedHeader makes every refusal of Data and changes nothing
    // of the client (it fires OnProcessHeader); StartData starts the transfer.
    QStringList CheckedHeader();
    void StartData(QStringList header);

private:
    // The reply the client waits for, named after the command it answers.
    // ExecCommand (or the start of the greeting or the handshake) sets it;
    // EvaluateReply dispatches the final reply line on it, once.
    enum class Awaiting {
        Nothing,           // no reply is due: lines that come are only shown
        Greeting,          // the server's first reply, after the connection (or TLS from the first byte)
        Helo,              // HELO
        Ehlo,              // EHLO; a refusal of the command itself leads to HELO
        HeloFallback,      // HELO after a refused EHLO
        StartTls,          // STARTTLS; 220 lets the handshake start
        Handshake,         // the TLS handshake after STARTTLS: the socket answers it, not a reply
        ImplicitHandshake, // the TLS handshake of TLS from the first byte; the greeting follows
        FreshEhlo,         // EHLO again, over TLS
        AuthPlain,         // AUTH PLAIN with the credentials
        AuthLogin,         // AUTH LOGIN; 334 asks for the user name
        AuthLoginUser,     // the user name; 334 asks for the password
        AuthLoginPassword, // the password
        AuthOAuthBearer,   // AUTH OAUTHBEARER with the token; 334 is an error challenge
        AuthXOAuth2,       // AUTH XOAUTH2 with the token; 334 is an error challenge
        AuthTokenErrorAck, // the answer to the error challenge; the final reply refuses
        Vrfy,              // VRFY
        MailFrom,          // MAIL FROM
        RcptTo,            // RCPT TO, one recipient of RcptName
        DataCommand,       // DATA; 354 lets the message follow
        DataEnd,           // the end line "." of the message
        AbandonedDataEnd,  // a lone "." after a 354 to a pipelined transaction that had failed already
        Quit,              // QUIT
        Rset,              // RSET
    };
    // The steps a composite request runs, in its order.
    enum class Step { Connect, Helo, Ehlo, StartTls, Auth, MailFrom, RcptTo, Data };
    class StepList {
    public:
        StepList() = default;
        StepList(std::initializer_list<Step> steps);
        void add(Step step);
        bool contains(Step step) const;
        Step first() const { return m_steps[0]; }
        bool done() const { return m_next >= m_count; }
        Step take() { return m_steps[m_next++]; }

    private:
        Step m_steps[4] = {};
        int m_count = 0;
        int m_next = 0; // the step to start next
    };

    // The engine.
    // Every change of State is reported through TriggerStateChange, except
    // where reported is false: the steps inside one request that pass
    // silently (from one recipient to the next, from one data line to the next).
    void SetState(TSmtpClientState state, bool reported = true);
    void CheckReady() const;
    void CheckConnected() const;
    static bool Accepts(Awaiting awaiting, int code);
    static TSmtpRequest RequestOf(Awaiting awaiting);
    void Await(Awaiting awaiting);
    // Sends text and waits for the reply to it. When wire is not empty, it
    // is the line that goes to the server, and text is only what the events
    // show (credentials as "****").
    void ExecCommand(Awaiting awaiting, const QString& text, const QByteArray& wire = {});
    void DiscardUnawaitedInput();
    void EvaluateReply();
    bool KeepReplyLine();
    void SetErrorMessage();
    void SetErrorMessage(const QString& text);
    void StartComposite(TSmtpRequest kind, StepList steps);
    void CheckStepArguments(const StepList& steps) const;
    void RunNextStep();
    void StartStep(Step step);
    void EndComposite();
    void RcptToNext();
    void PostRequestDone(quint16 error);

    // The recipients' outcomes (m_transaction.recipients).
    // A refusal of the client's own, as a server would give it.
    struct Refusal {
        int code;
        const char* status;
        const char* text;
    };
    static const Refusal NotAnAddress;
    static const Refusal NoSmtpUtf8;
    static TSmtpRcptResult RefusedFor(const Refusal& refusal);
    static void Decide(TSmtpRcptResult& recipient, const TSmtpRcptResult& by);
    static bool Sendable(const QString& rcpt);
    QStringList SendableAddresses() const;
    const Refusal* TransactionRefusal() const;
    bool RefusesTransaction(TSmtpRequest kind);
    void BeginTransaction();
    qsizetype NextSendable(qsizetype index) const;
    TSmtpRcptResult ReplyResult(TSmtpRcptOutcome accepted) const;
    void RecipientsReplied(Awaiting replied);
    void DecideOpen(const TSmtpRcptResult& by);
    void DecideOpenLost(const QString& reason);

    // What follows each reply (the cases of EvaluateReply).
    void GreetingReplied();
    void EhloReplied();
    void StartTlsReplied();
    void CapabilitiesReplied();
    void AuthLoginReplied();
    void AuthLoginUserReplied();
    void TokenAuthReplied(Awaiting replied);
    void SetRefusal(Awaiting replied);
    void RcptToReplied();
    void DataCommandReplied();

    // A pipelined transaction (RFC 2920). SendMail's steps run first with
    // ExecCommand composing each command into m_group instead of sending
    // it; then the group leaves in one write, and its replies are awaited
    // one after the other: m_awaiting the one due now, m_groupReplies those
    // after it, in the order of the commands.
    struct ComposedCommand {
        Awaiting awaiting;
        QString shown;
        QByteArray wire;
    };
    bool Pipelines() const;
    void ComposeGroup(StepList steps);
    void SendGroup();
    void GroupReplied(Awaiting replied);
    void EndFailedGroup();

    // Socket notifications.
    void DnsLookupDone(int error);
    void SessionConnected(int error);
    void DataAvailable();
    void TakeReplyLine();
    void SessionClosed(int error);
    void SocketFailure(int error);
    void HandleReplyLine();
    bool AwaitsReply() const;
    void WaitGreeting();
    void ReplyLineFailure(const QString& text);
    void FailInFlight(const QString& text);
    void SendLine(const QString& shown, const QByteArray& line);
    template <class F> void RunEventHandler(F&& handler);

    // The secure session (securesession.cpp).
    StepList OpenSessionSteps() const;
    QString HeloName() const;
    void StartHandshake(Awaiting handshake);
    void HandshakeDone(int error);
    void BeginFailure(TSmtpRequest kind, const QString& text);
    void FailAtOnce(TSmtpRequest kind, const QString& text);
    void FailUnprotected(TSmtpRequest kind, const QString& text);
    void AuthWithToken();

    // The message transfer (datatransfer.cpp).
    bool BodyFromRows() const;
    TSmtpBodyText DeclaredBodyText() const;
    void DataNext();
    void LineSent();
    void SendHeaderLine(const QString& text);
    void SendBodyLine();
    void SendQuotedPrintable();
    void SendBodyPiece(const char* piece, qsizetype size, bool last);
    bool RefusesInternational(const QStringList& addresses) const;
    QString MessageIdDomain() const;

    std::unique_ptr<ClientSocket> m_socket;
    TSmtpClientState m_state = csReady;
    bool m_connected = false;
    TSmtpRequest m_requestKind = rqConnect;
    bool m_requestDoneFlag = true; // nothing is in flight before the first request
    Awaiting m_awaiting = Awaiting::Nothing;
    ReplyReader m_reply;
    QByteArray m_replyLine;     // the reply line being handled, as received
    QStringList m_replyLines;   // every line of the reply in flight
    qsizetype m_replyBytes = 0; // their size on the wire
    QString m_lastResponse;
    QString m_errorMessage;
    int m_statusCode = 0;
    int m_requestResult = 0;
    bool m_inComposite = false;
    StepList m_steps; // the running composite's steps
    int m_compositeResult = 0;
    qsizetype m_itemIndex = -1; // recipient or header line being sent
    SmtpCapabilities m_capabilities;
    bool m_eightBitBody = false; // the MAIL FROM of this transaction said BODY=8BITMIME
    QString m_tokenStatus;       // the "status" of a token error challenge in this AUTH
    QString m_tokenScope;        // and its "scope"
    bool m_authRefused = false;
    struct Transaction {
        QList<TSmtpRcptResult> recipients;
        bool dataEndSent = false;  // its "." has gone: a connection lost now leaves the outcome unknown
        bool rcptAccepted = false; // the server took one of its recipients
    };
    Transaction m_transaction; // the last one

    bool m_composing = false; // ExecCommand composes into m_group instead of sending
    std::vector<ComposedCommand> m_group;
    bool m_inGroup = false; // m_awaiting is a reply of the pipelined group
    std::deque<Awaiting> m_groupReplies;
    int m_groupResult = 0;   // the failure the group's replies decided so far, else 0
    bool m_textLine = false; // the line being sent is body text (OnGetData's or a row)

    PlainBody m_plainBody;      // BodyRows
    bool m_hasBodyRows = false; // SetBodyRows was called

    // The message being sent, from the DATA command on.
    QStringList m_headerLines;
    bool m_quotedBody = false;  // its text goes in quoted-printable
    bool m_sendingRows = false; // its body is the lines of BodyRows, m_rowLines
    QList<QByteArray> m_rowLines;
    int m_dataLineNum = 0;
    bool m_moreData = false;
    std::vector<char> m_lineBuffer; // each header or body line is built here before it is sent
    QByteArray m_shownLine;         // the trace of the data line being sent, before it is decoded
    std::function<void(int)> m_lineSentHook;
};
