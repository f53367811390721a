#pragma once

#include "transport/clientsocket.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <functional>

namespace testsupport {

// A ClientSocket whose server is the test: it records what the client sends
// and hands the client the bytes the test gives it, with no network and no
// waiting. Notifications come from the event loop as the interface says
// (queued calls), and settle() delivers them. GoogleTest-free, so that the
// fuzz targets use it too.
//
// There is no TLS: StartTls is answered with an error, or, with
// tlsSucceeds, with success and Encrypted() true although nothing is
// encrypted (for the steps that follow a handshake).
class MemorySocket final : public ClientSocket {
public:
    MemorySocket();
    ~MemorySocket() override;

    // How the socket answers.
    int lookupError = 0;      // a host name's lookup; a dotted address always succeeds, inside the call
    int connectError = 0;     // Connect
    bool tlsSucceeds = false; // StartTls
    QString hostName = QStringLiteral("client.memory"); // LocalHostName

    // The server's side.
    void serverSends(const QByteArray& bytes);
    // Bytes that have arrived but whose notification has not come yet.
    void serverSendsUnnoticed(const QByteArray& bytes) { m_received += bytes; }
    void serverCloses();
    // Every byte the client sent, in order.
    const QByteArray& sent() const { return m_sent; }
    // The same, one entry for each Send: what left in one write.
    const QByteArrayList& writes() const { return m_writes; }
    // The lines the client sent, without their CR LF; an unfinished last line is left out.
    QByteArrayList sentLines() const;
    // Delivers every queued notification, then the completions they posted.
    void settle();
    bool idle() const { return m_queued == 0; }

    void DnsLookup(const QString& host) override;
    void CancelDnsLookup() override;
    QString DnsResult() const override { return m_dnsResult; }
    void Connect() override;
    int Receive(char* buffer, int maxLength) override;
    TSocketState State() const override { return m_state; }
    void PutDataInSendBuffer(const char* data, qsizetype size) override;
    void Send(const char* data, qsizetype size) override;
    void Close() override;
    void Abort() override;
    void StartTls(const QString& peerName, const QString& caFile) override;
    bool Encrypted() const override { return m_encrypted; }
    QString TlsErrorText() const override;
    QString LocalHostName() const override;
    QString LocalAddress() const override;

private:
    // Runs call from the event loop, unless generation has moved on
    // meanwhile (the connection or lookup it belongs to has ended).
    void later(const quint64& generation, std::function<void()> call);
    void endConnection();

    QObject m_context; // queued calls die with the socket
    TSocketState m_state = wsClosed;
    quint64 m_connection = 0; // counts connections, so a late call knows it is stale
    quint64 m_lookup = 0;     // the same for lookups
    QString m_dnsResult;
    QByteArray m_received; // from the server, not yet read
    QByteArray m_unsent;   // put in the send buffer, not yet sent
    QByteArray m_sent;
    QByteArrayList m_writes;
    bool m_dataSentQueued = false;
    bool m_encrypted = false;
    int m_queued = 0;
};

} // namespace testsupport
