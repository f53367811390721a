#pragma once

#include "transport/clientsocket.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QObject>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>
#include <memory>

class QHostInfo;

// ClientSocket on QTcpSocket, handed over to a QSslSocket by StartTls, and
// QHostInfo, for the thread that creates it. A QSslSocket loads the TLS
// library as it is made (most of the program's start), so a session
// without TLS never makes one.
//
// What Qt does not give by itself:
// - QHostInfo never answers inside the call, so a dotted IPv4 address is
//   recognised here and answered at once.
// - Qt's signals may come inside a call (abort() emits disconnected), and Qt
//   goes on working on the socket after it has reported an error. So this
//   class keeps its own state, fires each notification once, ignores Qt's
//   signals for a connection it has already ended, and passes a connection
//   lost under it on from a queued call, where a handler may reconnect.
// - Data lines are gathered into batches before they go to the system (see
//   Send), so that a message does not cost a write and a TCP segment a line.
// - On a plain connection they are written to the descriptor directly when
//   Qt holds nothing unsent (see writeBatch): Qt's own buffered write costs
//   two more wake-ups of the event loop a command.
class QtClientSocket final : public QObject, public ClientSocket {
public:
    explicit QtClientSocket(QObject* parent = nullptr);
    ~QtClientSocket() override;

    void DnsLookup(const QString& host) override;
    void CancelDnsLookup() override;
    QString DnsResult() const override;
    void Connect() override;
    int Receive(char* buffer, int maxLength) override;
    TSocketState State() const override;
    void PutDataInSendBuffer(const char* data, qsizetype size) override;
    void Send(const char* data, qsizetype size) override;
    void Close() override;
    void Abort() override;
    void StartTls(const QString& peerName, const QString& caFile) override;
    bool Encrypted() const override;
    QString TlsErrorText() const override;
    QString LocalHostName() const override;
    QString LocalAddress() const override;

private:
    void lookupAnswered(const QHostInfo& info);
    void answerLookup(int error);
    void answerConnect(int error);
    void connected();
    void failed(QAbstractSocket::SocketError error);
    void disconnected();
    void readyRead();
    void bytesWritten();
    void writeBatch();
    void answerDataSentLater();
    void answerDataSent();
    void connectionLost(int error);
    void reportLostConnection();
    void endConnection(bool graceful);
    void encrypted();
    void handshakeFailed(int error, const QString& text);
    void useSocket(std::unique_ptr<QTcpSocket> socket);

    std::unique_ptr<QTcpSocket> m_socket;
    QSslSocket* m_tls = nullptr; // m_socket once StartTls handed the connection to TLS
    TSocketState m_state = wsClosed;
    quint64 m_connection = 0; // counts connections, so a late queued call knows it is stale
    int m_lookupId = -1;
    QString m_dnsResult;
    static constexpr qsizetype BatchSize = 16 * 1024;
    QByteArray m_sendBuffer;       // the batch not yet handed to the system
    bool m_dataSentWanted = false; // a full batch went out; OnDataSent waits until the system has it all
    bool m_dataSentDue = false;    // a Send while OnDataSent was hooked awaits its answer
    QTimer m_dataSentCall;         // runs answerDataSent from the event loop
    bool m_answering = false;      // answerDataSent is running
    bool m_lossPending = false;    // the connection was lost and OnSessionClosed is still to come
    int m_lossError = 0;
    bool m_handshaking = false; // StartTls is waiting for its answer
    QString m_tlsError;
};
