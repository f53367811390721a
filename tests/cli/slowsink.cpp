/*
 * Speaks enough SMTP for a client to hand over mail, and holds back the answer to the end of a
 * message's data. Each connection has its own parse state, while the lists of commands and of
 * delivered recipients are shared by all connections. Everything runs from Qt signals and a timer,
 * so nothing moves unless the thread's event loop turns.
 */
#include "slowsink.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

namespace testsupport {

SlowSink::SlowSink(int delayMs) : replyDelayMs(delayMs)
{
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
}

void SlowSink::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        struct Session {
            QByteArray pending;
            bool inData = false;
            QStringList recipients;
        };
        // Held by the readyRead lambda, so half a line left in pending waits for the read that
        // completes it.
        auto session = std::make_shared<Session>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, session] {
            session->pending += socket->readAll();
            qsizetype end;
            while ((end = session->pending.indexOf("\r\n")) >= 0) {
                const QByteArray line = session->pending.left(end);
                session->pending.remove(0, end + 2);
                if (session->inData) {
                    if (line != ".")
                        continue;
                    session->inData = false;
                    // Emptied here so that the next message on this connection starts with no
                    // recipients.
                    const QStringList recipients = std::exchange(session->recipients, {});
                    if (onEndOfData)
                        onEndOfData();
                    // The client may be gone when the timer fires; the QPointer is then null and
                    // the message isn't counted as delivered.
                    QTimer::singleShot(replyDelayMs, this, [this, socket = QPointer(socket), recipients] {
                        if (!socket)
                            return;
                        delivered += recipients;
                        socket->write("250 2.0.0 Taken\r\n");
                    });
                    continue;
                }
                commands.append(line);
                const QByteArray verb = line.split(' ').constFirst().toUpper();
                if (verb == "RCPT") {
                    const qsizetype open = line.indexOf('<');
                    session->recipients.append(QString::fromUtf8(line.mid(open + 1, line.indexOf('>') - open - 1)));
                }
                if (verb == "DATA") {
                    session->inData = true;
                    socket->write("354 Go ahead\r\n");
                } else if (verb == "QUIT") {
                    socket->write("221 2.0.0 Bye\r\n");
                    socket->disconnectFromHost();
                } else if (verb == "EHLO" || verb == "HELO") {
                    socket->write("250 slow.example\r\n");
                } else {
                    socket->write("250 2.0.0 Ok\r\n");
                }
            }
        });
        socket->write("220 slow.example ESMTP\r\n");
    }
}

} // namespace testsupport
