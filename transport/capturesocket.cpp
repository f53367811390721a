/*
 * Plays an SMTP server in memory. Sent bytes gather in m_fromClient until CR LF completes a line;
 * take then answers it or adds it to the message, and reply leaves the answer in m_toClient for
 * Receive. Notifications wait in the event loop, tied to the connection they were queued under,
 * except those Abort makes directly.
 */
#include "transport/capturesocket.h"

#include "transport/socketerrors.h"

CaptureSocket::CaptureSocket(std::function<void(const Message&)> onMessage) : m_onMessage(std::move(onMessage)) {}

// Runs call from the event loop, unless its connection has ended meanwhile.
void CaptureSocket::later(std::function<void()> call)
{
    // The capture keeps the connection number of the moment of queueing; Abort and the close after
    // QUIT raise m_connection, so a call left from an ended session does nothing in the next.
    QMetaObject::invokeMethod(
        &m_context,
        [this, call = std::move(call), then = m_connection] {
            if (then == m_connection)
                call();
        },
        Qt::QueuedConnection);
}

void CaptureSocket::DnsLookup(const QString&)
{
    later([this] {
        if (OnDnsLookupDone)
            OnDnsLookupDone(0);
    });
}

void CaptureSocket::Connect()
{
    // Must come before later(), which captures the number Abort has just raised; the other way
    // round the connect would never be answered.
    Abort();
    m_state = wsConnecting;
    later([this] {
        m_state = wsConnected;
        if (OnSessionConnected)
            OnSessionConnected(0);
        reply("220 dry-run.invalid ESMTP nothing is sent");
    });
}

void CaptureSocket::reply(const QByteArray& text)
{
    m_toClient += text + "\r\n";
    later([this] {
        if (OnDataAvailable)
            OnDataAvailable();
    });
}

int CaptureSocket::Receive(char* buffer, int maxLength)
{
    const int count = int(std::min<qsizetype>(maxLength, m_toClient.size()));
    std::copy_n(m_toClient.constData(), count, buffer);
    m_toClient.remove(0, count);
    return count;
}

void CaptureSocket::PutDataInSendBuffer(const char* data, qsizetype size)
{
    // A command put here without its line end, such as "QUIT", stays in m_fromClient until the CR
    // LF of the next Send completes it.
    Send(data, size);
}

void CaptureSocket::Send(const char* data, qsizetype size)
{
    if (m_state != wsConnected)
        return;
    m_fromClient.append(data, size);
    qsizetype end;
    while ((end = m_fromClient.indexOf("\r\n")) >= 0) {
        const QByteArray line = m_fromClient.left(end);
        m_fromClient.remove(0, end + 2);
        take(line);
    }
    if (!OnDataSent || m_dataSentQueued)
        return;
    m_dataSentQueued = true;
    later([this] {
        // Cleared before the handler runs, so that a Send inside it queues the next notification;
        // otherwise a body sent line by line would stall.
        m_dataSentQueued = false;
        if (m_state == wsConnected && OnDataSent)
            OnDataSent(0);
    });
}

// One line of the client: a command answered as an accepting server
// answers it, or a line of the message's data.
void CaptureSocket::take(const QByteArray& line)
{
    if (m_inData) {
        // A text line "." arrives stuffed as ".." and is stored as "."; only a bare dot ends the
        // message.
        if (line == ".") {
            m_inData = false;
            m_onMessage(m_message);
            reply("250 2.0.0 Written, not sent");
            return;
        }
        // RFC 5321 4.5.2: the server drops the first of a line's leading dots.
        m_message.data += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
        return;
    }
    const QByteArray verb = line.split(' ').constFirst().toUpper();
    if (verb == "EHLO") {
        reply("250-dry-run.invalid\r\n250 8BITMIME");
    } else if (verb == "MAIL") {
        m_message = {line, {}, {}};
        reply("250 2.1.0 Ok");
    } else if (verb == "RCPT") {
        m_message.rcptTo = line;
        reply("250 2.1.5 Ok");
    } else if (verb == "DATA") {
        m_inData = true;
        reply("354 End data with <CR><LF>.<CR><LF>");
    } else if (verb == "QUIT") {
        reply("221 2.0.0 Bye");
        // Queued behind the notification for 221, so the client can read that reply first; if it
        // aborts then, this close is dropped.
        later([this] { // and closes the connection, as a server does
            m_state = wsClosed;
            ++m_connection;
            if (OnSessionClosed)
                OnSessionClosed(0);
        });
    } else {
        reply("250 2.0.0 Ok"); // HELO, RSET, NOOP
    }
}

void CaptureSocket::Abort()
{
    // The old state picks the notification below. Everything is reset before a handler runs, so
    // one that calls Abort again finds wsClosed and causes no second notification.
    const TSocketState was = m_state;
    m_state = wsClosed;
    ++m_connection;
    m_fromClient.clear();
    m_toClient.clear();
    m_inData = false;
    m_dataSentQueued = false;
    if (was == wsConnecting && OnSessionConnected)
        OnSessionConnected(socketerror::Interrupted);
    else if (was == wsConnected && OnSessionClosed)
        OnSessionClosed(0);
}

void CaptureSocket::StartTls(const QString&, const QString&)
{
    later([this] {
        if (OnEncrypted)
            OnEncrypted(socketerror::ConnectionAborted);
    });
}

QString CaptureSocket::LocalAddress() const
{
    return m_state == wsConnected ? QStringLiteral("127.0.0.1") : QString();
}
