#include "qtclientsocket.h"

#include "transport/socketerrors.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Four decimal numbers from 0 to 255 separated by dots, and nothing else.
bool isDottedIPv4(const QString& host)
{
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        for (const QChar c : part)
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

// A port number, or a service name looked up in the system's services list;
// 0 when it is neither.
quint16 resolvePort(const QString& text)
{
    const QString port = text.trimmed();
    bool isNumber = false;
    const uint number = port.toUInt(&isNumber);
    if (isNumber)
        return number <= 0xFFFF ? quint16(number) : 0;
    // The reentrant lookup: clients of several threads may resolve at once.
    servent entry{};
    servent* service = nullptr;
    char buffer[1024];
    getservbyname_r(port.toLatin1().constData(), "tcp", &entry, buffer, sizeof buffer, &service);
    return service ? ntohs(quint16(service->s_port)) : 0;
}

int errorNumber(QAbstractSocket::SocketError error, const QString& text)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return socketerror::ConnectionRefused;
    case QAbstractSocket::RemoteHostClosedError: return socketerror::ConnectionReset;
    case QAbstractSocket::HostNotFoundError: return socketerror::HostNotFound;
    case QAbstractSocket::SocketAccessError: return socketerror::PermissionDenied;
    case QAbstractSocket::SocketResourceError: return socketerror::NoBufferSpace;
    case QAbstractSocket::SocketTimeoutError: return socketerror::TimedOut;
    case QAbstractSocket::AddressInUseError: return socketerror::AddressInUse;
    case QAbstractSocket::SocketAddressNotAvailableError: return socketerror::AddressNotAvailable;
    case QAbstractSocket::UnsupportedSocketOperationError: return socketerror::AddressFamily;
    case QAbstractSocket::NetworkError:
        // Qt folds several system errors into this one; its text tells them apart.
        if (text.contains(QLatin1String("Host unreachable"), Qt::CaseInsensitive))
            return socketerror::HostUnreachable;
        if (text.contains(QLatin1String("Network unreachable"), Qt::CaseInsensitive))
            return socketerror::NetworkUnreachable;
        if (text.contains(QLatin1String("timed out"), Qt::CaseInsensitive))
            return socketerror::TimedOut;
        return socketerror::ConnectionReset;
    default: return socketerror::ConnectionAborted;
    }
}

} // namespace

QtClientSocket::QtClientSocket(QObject* parent) : QObject(parent)
{
    useSocket(std::make_unique<QTcpSocket>());
    m_dataSentCall.setSingleShot(true);
    m_dataSentCall.setInterval(0);
    connect(&m_dataSentCall, &QTimer::timeout, this, &QtClientSocket::answerDataSent);
}

QtClientSocket::~QtClientSocket()
{
    if (m_lookupId != -1)
        QHostInfo::abortHostLookup(m_lookupId);
    m_socket->disconnect(this); // the socket's destructor would signal into a half-destroyed object
    m_socket->abort();
}

// The socket the connection is on from now; the one before is aborted
// without a word to us, and deleted once the event loop has left it (this
// may run inside one of its signals).
void QtClientSocket::useSocket(std::unique_ptr<QTcpSocket> socket)
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket.release()->deleteLater();
    }
    m_socket = std::move(socket);
    m_tls = qobject_cast<QSslSocket*>(m_socket.get());
    QTcpSocket* plain = m_socket.get();
    connect(plain, &QTcpSocket::connected, this, &QtClientSocket::connected);
    connect(plain, &QTcpSocket::errorOccurred, this, &QtClientSocket::failed);
    connect(plain, &QTcpSocket::disconnected, this, &QtClientSocket::disconnected);
    connect(plain, &QTcpSocket::readyRead, this, &QtClientSocket::readyRead);
    connect(plain, &QTcpSocket::bytesWritten, this, &QtClientSocket::bytesWritten);
    if (m_tls)
        connect(m_tls, &QSslSocket::encrypted, this, &QtClientSocket::encrypted);
}

void QtClientSocket::DnsLookup(const QString& host)
{
    if (m_lookupId != -1)
        QHostInfo::abortHostLookup(m_lookupId);
    m_lookupId = -1;
    if (isDottedIPv4(host)) {
        m_dnsResult = host;
        answerLookup(0);
        return;
    }
    if (m_state == wsClosed)
        m_state = wsDnsLookup;
    m_lookupId = QHostInfo::lookupHost(host, this, &QtClientSocket::lookupAnswered);
}

void QtClientSocket::lookupAnswered(const QHostInfo& info)
{
    if (info.lookupId() != m_lookupId)
        return; // the answer to a lookup that was replaced or cancelled
    m_lookupId = -1;
    if (info.error() != QHostInfo::NoError) {
        answerLookup(info.error() == QHostInfo::HostNotFound ? socketerror::HostNotFound : socketerror::TryAgain);
        return;
    }
    const QList<QHostAddress> addresses = info.addresses();
    if (addresses.isEmpty()) {
        answerLookup(socketerror::NoData);
        return;
    }
    // The first IPv4 address when there is one.
    QHostAddress chosen = addresses.first();
    for (const QHostAddress& address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol) {
            chosen = address;
            break;
        }
    }
    m_dnsResult = chosen.toString();
    answerLookup(0);
}

void QtClientSocket::answerLookup(int error)
{
    if (m_state == wsDnsLookup)
        m_state = wsClosed;
    if (OnDnsLookupDone)
        OnDnsLookupDone(error);
}

void QtClientSocket::CancelDnsLookup()
{
    if (m_lookupId == -1)
        return;
    QHostInfo::abortHostLookup(m_lookupId);
    m_lookupId = -1;
    answerLookup(socketerror::Interrupted);
}

QString QtClientSocket::DnsResult() const
{
    return m_dnsResult;
}

void QtClientSocket::Connect()
{
    if (m_tls)
        useSocket(std::make_unique<QTcpSocket>()); // every connection starts plain
    else if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort(); // a connection still closing from before
    ++m_connection;
    m_sendBuffer.clear();
    m_dataSentWanted = false;
    m_dataSentDue = false;
    m_dataSentCall.stop();
    m_lossPending = false;
    m_handshaking = false;
    m_state = wsConnecting;

    const QHostAddress address(Addr);
    const quint16 port = resolvePort(Port);
    if (address.isNull() || port == 0) {
        // Answered from the event loop, like any connection that fails.
        const int error = address.isNull() ? socketerror::AddressNotAvailable : socketerror::InvalidArgument;
        QTimer::singleShot(0, this, [this, error, connection = m_connection] {
            if (connection == m_connection && m_state == wsConnecting)
                answerConnect(error);
        });
        return;
    }
    m_socket->connectToHost(address, port);
}

void QtClientSocket::answerConnect(int error)
{
    m_state = error == 0 ? wsConnected : wsClosed;
    if (OnSessionConnected)
        OnSessionConnected(error);
}

void QtClientSocket::connected()
{
    if (m_state != wsConnecting)
        return;
    // Commands and data lines are small writes that wait for each other:
    // without this, Nagle's algorithm holds each one back for an ACK.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    answerConnect(0);
}

void QtClientSocket::failed(QAbstractSocket::SocketError error)
{
    const int number = errorNumber(error, m_socket->errorString());
    if (m_handshaking) {
        // A certificate that does not hold is refused here: no error is ever ignored.
        QStringList reasons;
        if (m_tls)
            for (const QSslError& e : m_tls->sslHandshakeErrors())
                reasons.append(e.errorString());
        handshakeFailed(number, reasons.isEmpty() ? m_socket->errorString() : reasons.join(QLatin1String("; ")));
    }
    if (m_state == wsConnecting)
        answerConnect(number);
    else if (error == QAbstractSocket::RemoteHostClosedError)
        connectionLost(0); // an orderly close by the server
    else
        connectionLost(number);
}

void QtClientSocket::disconnected()
{
    if (m_handshaking)
        handshakeFailed(socketerror::ConnectionReset, QStringLiteral("The connection closed during the TLS handshake"));
    connectionLost(0);
}

void QtClientSocket::connectionLost(int error)
{
    if (m_state != wsConnected)
        return;
    m_state = wsClosed;
    m_dataSentWanted = false;
    m_lossPending = true;
    m_lossError = error;
    QTimer::singleShot(0, this, [this, connection = m_connection] {
        if (connection == m_connection)
            reportLostConnection();
    });
}

void QtClientSocket::reportLostConnection()
{
    if (!m_lossPending)
        return;
    m_lossPending = false;
    if (OnSessionClosed)
        OnSessionClosed(m_lossError);
}

// A transfer the handler started (the message after DATA's go-ahead) gets
// its first batch in this same pass: the reply that let it go is
// answered without one more turn of the event loop.
void QtClientSocket::readyRead()
{
    if (m_state != wsConnected || !OnDataAvailable)
        return;
    OnDataAvailable();
    if (m_dataSentCall.isActive()) {
        m_dataSentCall.stop();
        answerDataSent();
    }
}

int QtClientSocket::Receive(char* buffer, int maxLength)
{
    return int(m_socket->read(buffer, maxLength));
}

TSocketState QtClientSocket::State() const
{
    return m_state;
}

void QtClientSocket::PutDataInSendBuffer(const char* data, qsizetype size)
{
    m_sendBuffer.append(data, size);
}

// Data lines are gathered into batches. While OnDataSent is hooked, what is
// sent stays in our buffer, and OnDataSent answers from the event loop: the
// first from a zero-time timer (or, for a Send made by a handler of
// received data, right after that handler returns), each later one from the
// same call, in a loop, as long as the handler goes on sending and the
// batch has room. So a batch
// costs one pass of the event loop and one write, the call stack stays flat,
// and no more than a batch and a line is held. A full batch goes to the
// system, and OnDataSent answers from a fresh pass once the system has taken
// all of it, so the event loop turns between batches. A command (OnDataSent
// not hooked) goes out at once, with the batch before it.
void QtClientSocket::Send(const char* data, qsizetype size)
{
    if (m_state != wsConnected) {
        m_sendBuffer.resize(0);
        return;
    }
    m_sendBuffer.append(data, size);
    if (!OnDataSent) {
        writeBatch();
        if (m_socket->bytesToWrite() > 0)
            m_socket->flush(); // the command leaves now; bytesWritten inside is ignored
        return;
    }
    const bool full = m_sendBuffer.size() >= BatchSize;
    if (full) {
        writeBatch();
        if (m_socket->bytesToWrite() > 0) {
            m_dataSentWanted = true; // bytesWritten answers when the system has it all
            return;
        }
    }
    m_dataSentDue = true;
    if (m_answering && !full)
        return; // the loop in answerDataSent answers it
    answerDataSentLater();
}

// A zero-time timer rather than a posted call: under the GLib event loop a
// posted call wakes the loop through its eventfd (a write, a read and one
// more pass of the loop), a due timer only ends the next wait at once.
void QtClientSocket::answerDataSentLater()
{
    if (!m_dataSentCall.isActive())
        m_dataSentCall.start();
}

// On a plain connection with nothing waiting in Qt's own buffer, the batch
// is written to the descriptor here: a buffered write of Qt's would switch
// its write notifier on and off again for every command, and under the GLib
// event loop each switch wakes the loop once more (an eventfd write, a read
// and one more pass). What the system does not take at once, or refuses,
// goes to Qt, which sends it later or reports the error through its signals.
void QtClientSocket::writeBatch()
{
    const char* data = m_sendBuffer.constData();
    qsizetype left = m_sendBuffer.size();
    if (left > 0 && !m_tls && !m_handshaking && m_socket->bytesToWrite() == 0) {
        const ssize_t written = ::send(int(m_socket->socketDescriptor()), data, size_t(left),
                                       MSG_NOSIGNAL | MSG_DONTWAIT);
        if (written > 0) {
            data += written;
            left -= written;
        }
    }
    if (left > 0)
        m_socket->write(data, left);
    m_sendBuffer.resize(0); // keeps its capacity for the next batch
}

void QtClientSocket::answerDataSent()
{
    m_answering = true;
    // A full batch sent in the loop leaves the next answer to a fresh pass.
    while (m_dataSentDue && !m_dataSentCall.isActive() && m_state == wsConnected && OnDataSent) {
        m_dataSentDue = false;
        OnDataSent(0); // may Send again, which makes the next answer due
    }
    m_answering = false;
    if (!m_dataSentCall.isActive())
        m_dataSentDue = false;
    // A handler that sent nothing more leaves nothing behind in the batch.
    if (m_state == wsConnected && !m_dataSentWanted)
        writeBatch();
}

void QtClientSocket::bytesWritten()
{
    if (!m_dataSentWanted || m_socket->bytesToWrite() > 0)
        return;
    m_dataSentWanted = false;
    m_dataSentDue = true;
    answerDataSent();
}

void QtClientSocket::Close()
{
    endConnection(true);
}

void QtClientSocket::Abort()
{
    endConnection(false);
}

void QtClientSocket::endConnection(bool graceful)
{
    ++m_connection;
    m_handshaking = false;
    m_sendBuffer.clear();
    m_dataSentWanted = false;
    m_dataSentDue = false;
    m_dataSentCall.stop();
    // Our state changes first, so the signals Qt emits inside the calls below are ignored.
    const TSocketState was = m_state;
    if (was == wsConnecting || was == wsConnected)
        m_state = wsClosed;
    if (graceful && was == wsConnected)
        m_socket->disconnectFromHost();
    else
        m_socket->abort();

    if (was == wsConnecting)
        answerConnect(socketerror::Interrupted);
    else if (was == wsConnected && OnSessionClosed)
        OnSessionClosed(0);
    else
        reportLostConnection(); // lost under us, and not reported yet
}

void QtClientSocket::StartTls(const QString& peerName, const QString& caFile)
{
    m_socket->readAll(); // what came before the handshake is never read as if it came after
    m_tlsError.clear();
    m_handshaking = true;
    if (!QSslSocket::supportsSsl()) {
        handshakeFailed(socketerror::ConnectionAborted, QStringLiteral("TLS is not available on this system"));
        return;
    }
    if (!m_tls) {
        // The connection goes over to a TLS socket as it stands.
        auto tls = std::make_unique<QSslSocket>();
        const int descriptor = ::dup(int(m_socket->socketDescriptor()));
        if (descriptor < 0 || !tls->setSocketDescriptor(descriptor)) {
            if (descriptor >= 0)
                ::close(descriptor);
            handshakeFailed(socketerror::ConnectionAborted, tls->errorString());
            return;
        }
        tls->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        useSocket(std::move(tls));
    }
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!caFile.isEmpty())
        config.setCaCertificates(
            QSslCertificate::fromPath(caFile, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString));
    m_tls->setSslConfiguration(config);
    m_tls->setPeerVerifyName(peerName);
    m_tls->startClientEncryption();
}

void QtClientSocket::encrypted()
{
    if (!m_handshaking)
        return;
    m_handshaking = false;
    if (OnEncrypted)
        OnEncrypted(0);
}

// Answers StartTls once; the connection itself ends as any other does.
void QtClientSocket::handshakeFailed(int error, const QString& text)
{
    if (!m_handshaking)
        return;
    m_handshaking = false;
    m_tlsError = text;
    if (OnEncrypted)
        OnEncrypted(error);
}

bool QtClientSocket::Encrypted() const
{
    return m_tls && m_tls->isEncrypted();
}

QString QtClientSocket::TlsErrorText() const
{
    return m_tlsError;
}

QString QtClientSocket::LocalHostName() const
{
    QString name = QHostInfo::localHostName();
    if (name.isEmpty())
        throw SocketException(QStringLiteral("Winsock.GetHostName failed"));
    return name;
}

QString QtClientSocket::LocalAddress() const
{
    if (m_state != wsConnected)
        return QString();
    const QHostAddress address = m_socket->localAddress();
    bool mapped = false;
    const QHostAddress v4(address.toIPv4Address(&mapped));
    return (mapped ? v4 : address).toString();
}
