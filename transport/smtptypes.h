#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class TCustomSmtpClient;

// Request kinds, in this order: a handler of OnRequestDone receives the ordinal.
enum TSmtpRequest {
    rqConnect, // name lookup, TCP connection, greeting
    rqHelo,
    rqMailFrom,
    rqVrfy,
    rqRcptTo,
    rqData,
    rqQuit,
    rqRset,
    rqOpenSession, // composite: Connect, Helo
    rqSendMail,    // composite: MailFrom, RcptTo, Data
    rqEhlo,        // EHLO, or HELO when the server refuses EHLO
    rqStartTls,    // STARTTLS, the TLS handshake, a fresh EHLO
    rqAuth,        // AUTH PLAIN or LOGIN
};

// Client states, in this order.
enum TSmtpClientState {
    csReady,        // idle; a request may start
    csDnsLookup,    // Connect is resolving Host
    csConnecting,   // the TCP connection is being made
    csConnected,    // the greeting was accepted; lasts until the completion that follows at once
    csBetweenSteps, // a sequence is between two steps; a step may start
    csWaitGreeting, // connected, waiting for the server's greeting
    csWaitReply,    // a command was sent, waiting for its reply
    csAborting,     // Abort is running
    csTlsHandshake, // the TLS handshake is running
};

// What the caller promises of the body lines before they are pulled from
// OnGetData, so that the header can name their transfer encoding (RFC 2045,
// RFC 6152); the client finds it out itself for BodyRows.
// A line's length counts a leading dot twice, as it goes on the wire; a
// line that breaks the promise fails the request and is never cut.
enum TSmtpBodyText {
    btAnyText,    // any bytes, lines of any length: quoted-printable
    btShortLines, // no line over 998 bytes: 8bit when the server offers 8BITMIME, else quoted-printable
    btAscii,      // ASCII lines of at most 998 characters: 7bit
};

// How the session is protected.
enum TSmtpSecurity {
    smtpSecurityNone, // plain text
    smtpStartTls,     // plain connection, upgraded by STARTTLS before anything else (RFC 3207)
    smtpTls,          // TLS from the first byte (RFC 8314)
};

// Events: callbacks with the sending client first.
using TSmtpDisplay = std::function<void(TCustomSmtpClient* Sender, const QString& Msg)>;
// MsgLine receives the next body line, NUL-terminated, of at most MaxLen
// characters; setting More to false ends the body instead.
using TSmtpGetDataEvent =
    std::function<void(TCustomSmtpClient* Sender, int LineNum, char* MsgLine, int MaxLen, bool& More)>;
// Msg holds the header line about to be sent, NUL-terminated, in a buffer of
// Size bytes; the handler may rewrite it in place.
using TSmtpHeaderLineEvent = std::function<void(TCustomSmtpClient* Sender, char* Msg, int Size)>;
using TSmtpRequestDone = std::function<void(TCustomSmtpClient* Sender, TSmtpRequest RqType, quint16 Error)>;
using TSmtpNotifyEvent = std::function<void(TCustomSmtpClient* Sender)>;
using TSmtpSessionEvent = std::function<void(TCustomSmtpClient* Sender, quint16 Error)>;
using TSmtpProcessHeaderEvent = std::function<void(TCustomSmtpClient* Sender, QStringList& HdrLines)>;
