/*
 * Plays both ends of a connection in memory. The client's calls change the state and record what
 * it sends; the test's calls and most notifications are queued through later() and run when the
 * event loop, or settle(), delivers them. A queued call carries the number of the connection or
 * lookup it belongs to and is dropped once that number has moved on.
 */
#include "memorysocket.h"

#include "transport/socketerrors.h"

#include <QCoreApplication>
#include <QHostAddress>

namespace testsupport {

MemorySocket::MemorySocket() = default;
MemorySocket::~MemorySocket() = default;

// The generation is captured twice: by reference for its value at delivery, and as a copy from
// now. The caller must therefore pass a member of the socket, not a temporary.
void MemorySocket::later(const quint64& generation, std::function<void()> call)
{
    ++m_queued;
    QMetaObject::invokeMethod(
        &m_context,
        [this, &generation, call = std::move(call), then = generation] {
            // Counted down for a stale call too, otherwise idle() would never become true again
            // after an abort.
            --m_queued;
            if (then == generation)
                call();
        },
        Qt::QueuedConnection);
}

// The limit on passes ends the loop even if handlers keep queueing new calls without end.
void MemorySocket::settle()
{
    // Each pass delivers what was queued before it; a notification's
    // handler may queue the next (a data line is answered by OnDataSent).
    for (int pass = 0; pass < 100000 && m_queued > 0; ++pass)
        QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(); // the completions posted by the last notifications
}

void MemorySocket::serverSends(const QByteArray& bytes)
{
    // Queued calls run in order, so bytes given right after Connect() arrive once it has
    // succeeded; with no connection at delivery they are dropped.
    later(m_connection, [this, bytes] {
        if (m_state != wsConnected)
            return;
        m_received += bytes;
        if (OnDataAvailable)
            OnDataAvailable();
    });
}

void MemorySocket::serverCloses()
{
    later(m_connection, [this] {
        if (m_state != wsConnected)
            return;
        // The state is closed before the handler runs, so the handler may call Connect() again at
        // once.
        endConnection();
        if (OnSessionClosed)
            OnSessionClosed(0);
    });
}

QByteArrayList MemorySocket::sentLines() const
{
    QByteArrayList lines = m_sent.split('\n');
    lines.removeLast(); // after the last LF: an unfinished line, or nothing
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

void MemorySocket::DnsLookup(const QString& host)
{
    ++m_lookup; // a lookup still pending is replaced
    if (QHostAddress(host).protocol() == QAbstractSocket::IPv4Protocol) {
        m_dnsResult = host;
        if (OnDnsLookupDone)
            OnDnsLookupDone(0);
        return;
    }
    m_state = wsDnsLookup;
    later(m_lookup, [this] {
        m_state = wsClosed;
        m_dnsResult = QStringLiteral("127.0.0.1");
        // The error is read at delivery, so a test can still change it after the lookup has
        // started.
        if (OnDnsLookupDone)
            OnDnsLookupDone(lookupError);
    });
}

void MemorySocket::CancelDnsLookup()
{
    if (m_state != wsDnsLookup)
        return;
    // Makes the queued answer stale, so the client hears of the lookup once, as interrupted and
    // inside this call.
    ++m_lookup;
    m_state = wsClosed;
    if (OnDnsLookupDone)
        OnDnsLookupDone(socketerror::Interrupted);
}

void MemorySocket::Connect()
{
    endConnection(); // one still closing from before
    m_state = wsConnecting;
    later(m_connection, [this] {
        m_state = connectError == 0 ? wsConnected : wsClosed;
        if (OnSessionConnected)
            OnSessionConnected(connectError);
    });
}

int MemorySocket::Receive(char* buffer, int maxLength)
{
    // Gives 0 when nothing is waiting; what does not fit in the buffer stays for the next call.
    const int count = int(std::min<qsizetype>(maxLength, m_received.size()));
    std::copy_n(m_received.constData(), count, buffer);
    m_received.remove(0, count);
    return count;
}

void MemorySocket::PutDataInSendBuffer(const char* data, qsizetype size)
{
    if (m_state == wsConnected)
        m_unsent.append(data, size);
}

void MemorySocket::Send(const char* data, qsizetype size)
{
    if (m_state != wsConnected)
        return;
    // Buffered data and new data leave as one write: AB in the buffer and then Send of C records
    // ABC.
    m_writes.append(m_unsent + QByteArray(data, size));
    m_sent += m_writes.last();
    m_unsent.clear();
    // Several sends before the next delivery share one OnDataSent.
    if (!OnDataSent || m_dataSentQueued)
        return;
    m_dataSentQueued = true;
    later(m_connection, [this] {
        // Cleared before the handler runs, so that a Send() from inside it queues a notification
        // of its own.
        m_dataSentQueued = false;
        if (m_state == wsConnected && OnDataSent)
            OnDataSent(0);
    });
}

void MemorySocket::Close()
{
    Abort(); // nothing waits to leave: sent bytes are recorded at once
}

void MemorySocket::Abort()
{
    // Kept because endConnection() resets the state, and the old one decides which notification is
    // due: a failed connect or a closed session.
    const TSocketState was = m_state;
    endConnection();
    if (was == wsConnecting && OnSessionConnected)
        OnSessionConnected(socketerror::Interrupted);
    else if (was == wsConnected && OnSessionClosed)
        OnSessionClosed(0);
}

void MemorySocket::endConnection()
{
    if (m_state != wsConnecting && m_state != wsConnected)
        return;
    m_state = wsClosed;
    // Turns calls still queued for this connection stale. One of them may be the call that clears
    // m_dataSentQueued, so the flag is reset here; otherwise the next connection would get no
    // OnDataSent.
    ++m_connection;
    m_received.clear();
    m_unsent.clear();
    m_dataSentQueued = false;
    m_encrypted = false;
}

void MemorySocket::StartTls(const QString&, const QString&)
{
    m_received.clear(); // nothing received before the handshake counts after it
    later(m_connection, [this] {
        m_encrypted = tlsSucceeds;
        if (OnEncrypted)
            OnEncrypted(tlsSucceeds ? 0 : socketerror::ConnectionAborted);
    });
}

QString MemorySocket::TlsErrorText() const
{
    return m_encrypted ? QString() : QStringLiteral("no TLS over a memory socket");
}

QString MemorySocket::LocalHostName() const
{
    return hostName;
}

QString MemorySocket::LocalAddress() const
{
    return m_state == wsConnected ? QStringLiteral("127.0.0.1") : QString();
}

} // namespace testsupport
