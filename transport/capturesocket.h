#pragma once

#include "transport/clientsocket.h"

#include <QByteArray>
#include <QObject>
#include <functional>

// A server in memory, for a dry run and for the preview of a message: a
// ClientSocket with no network behind it that answers the client as an
// accepting server does (8BITMIME offered, no PIPELINING, every sender and
// recipient taken) and hands each message on
// with its envelope, the data as it would follow DATA with the dot-stuffing
// undone. Its answers come from the event loop, as a socket's do.
class CaptureSocket final : public ClientSocket {
public:
    struct Message {
        QByteArray mailFrom; // the MAIL FROM command as sent
        QByteArray rcptTo;   // the RCPT TO command as sent
        QByteArray data;     // the lines after DATA up to the ".", each with CR LF
    };
    explicit CaptureSocket(std::function<void(const Message&)> onMessage);

    void DnsLookup(const QString& host) override;
    void CancelDnsLookup() override {}
    QString DnsResult() const override { return QStringLiteral("127.0.0.1"); }
    void Connect() override;
    int Receive(char* buffer, int maxLength) override;
    TSocketState State() const override { return m_state; }
    void PutDataInSendBuffer(const char* data, qsizetype size) override;
    void Send(const char* data, qsizetype size) override;
    void Close() override { Abort(); }
    void Abort() override;
    void StartTls(const QString&, const QString&) override;
    bool Encrypted() const override { return false; }
    QString TlsErrorText() const override { return QStringLiteral("a dry run has no TLS"); }
    QString LocalHostName() const override { return QStringLiteral("dry-run.invalid"); }
    QString LocalAddress() const override;

private:
    void later(std::function<void()> call);
    void reply(const QByteArray& text);
    void take(const QByteArray& line);

    std::function<void(const Message&)> m_onMessage;
    QObject m_context; // queued answers die with the socket
    quint64 m_connection = 0;
    TSocketState m_state = wsClosed;
    QByteArray m_fromClient; // not yet a whole line
    QByteArray m_toClient;   // not yet read by the client
    bool m_inData = false;
    bool m_dataSentQueued = false;
    Message m_message;
};
