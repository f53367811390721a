#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>
#include <stdexcept>

// State of a ClientSocket; only wsConnected means the connection is usable.
enum TSocketState { wsClosed, wsDnsLookup, wsConnecting, wsConnected };

// Raised by the socket layer itself (the local host name cannot be read).
class SocketException : public std::runtime_error {
public:
    explicit SocketException(const QString& text) : std::runtime_error(text.toStdString()) {}
};

// The asynchronous TCP client socket the SMTP client drives. Every
// notification arrives from the event loop of the thread that owns the
// socket, except where a call says it answers inside itself. Error numbers
// are those of socketerrors.h (0 for success).
//
// Notifications are hooked by assigning a callable and unhooked by assigning
// nullptr; an unhooked notification is simply dropped.
class ClientSocket {
public:
    virtual ~ClientSocket() = default;

    // Answers once per DnsLookup(); inside the call for a dotted IPv4 address.
    std::function<void(int error)> OnDnsLookupDone;
    // Answers once per Connect().
    std::function<void(int error)> OnSessionConnected;
    // Received bytes are waiting for Receive().
    std::function<void()> OnDataAvailable;
    // What was sent has been taken, and the next data may follow. Never
    // fires inside Send(); fires only if it was hooked when Send() was
    // called. Data sent while this is hooked may be held back and handed to
    // the system in batches; it leaves at the latest with the next Send()
    // while this is not hooked, or when a handler of it sends nothing more.
    std::function<void(int error)> OnDataSent;
    // Fires once when a connection ends, whichever side ends it; inside
    // Close() and Abort() when they end an open connection.
    std::function<void(int error)> OnSessionClosed;
    // Answers once per StartTls(): 0 when the connection is encrypted and
    // the server's certificate holds for the peer name; otherwise an error
    // number, TlsErrorText() says why, and the connection is of no more use.
    // A connection ended by Close() or Abort() meanwhile answers through
    // OnSessionClosed only.
    std::function<void(int error)> OnEncrypted;

    // Resolves a host name or dotted IPv4 address; the result is DnsResult().
    virtual void DnsLookup(const QString& host) = 0;
    // A pending lookup is cancelled and answered with 10004 inside this call.
    virtual void CancelDnsLookup() = 0;
    // The address found by the last lookup, as text.
    virtual QString DnsResult() const = 0;

    // Where Connect() goes: an address as text and a port number or service name.
    QString Addr;
    QString Port;
    // Starts connecting to Addr and Port. A connection still closing from
    // before is dropped first.
    virtual void Connect() = 0;

    // Copies at most maxLength received bytes into buffer; returns their
    // count, 0 or less when there is nothing.
    virtual int Receive(char* buffer, int maxLength) = 0;

    virtual TSocketState State() const = 0;

    // Appends bytes to the send buffer without sending them; they leave
    // together with the next Send().
    virtual void PutDataInSendBuffer(const char* data, qsizetype size) = 0;
    // Appends bytes to the send buffer and starts sending it.
    virtual void Send(const char* data, qsizetype size) = 0;

    // Ends the connection after what was sent has left. A pending connect
    // is answered with 10004 inside the call.
    virtual void Close() = 0;
    // Ends the connection at once, dropping unsent data. A pending connect
    // is answered with 10004 inside the call.
    virtual void Abort() = 0;

    // Starts TLS as the client on the open connection. Received bytes not
    // read yet are dropped first: nothing sent before the handshake can pass
    // for what comes after it. The server's certificate must chain to a
    // trust anchor and name peerName. The anchors are the system's trust
    // store, or, when caFile is not empty, only the authorities in that PEM
    // file (tests bring their own).
    virtual void StartTls(const QString& peerName, const QString& caFile) = 0;
    virtual bool Encrypted() const = 0;
    // Why the last handshake failed, in the TLS layer's own words.
    virtual QString TlsErrorText() const = 0;

    // The machine's host name; SocketException "Winsock.GetHostName failed"
    // when it cannot be read.
    virtual QString LocalHostName() const = 0;
    // The address of this end of the open connection, as text (an IPv4
    // address in dotted form); empty when there is no connection.
    virtual QString LocalAddress() const = 0;
};
