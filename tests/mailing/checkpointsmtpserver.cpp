/*
 * Plays the server's side of SMTP, driven by socket signals. Each new connection gets a Session;
 * arriving bytes are cut into lines, and the session's inData flag sends each line to the command
 * or the message branch. Both branches ask at() at their checkpoints, and stop() then silences
 * that session and runs the handler.
 */
#include "checkpointsmtpserver.h"

#include <QTcpSocket>
#include <algorithm>
#include <memory>

struct CheckpointSmtpServer::Session {
    QTcpSocket* socket = nullptr;
    QByteArray recipient;
    bool inData = false;
    bool silent = false;
    QByteArray content;

    void reply(const QByteArray& line)
    {
        socket->write(line + "\r\n");
        // Sent now rather than at the next turn of the event loop, because a stop handler may run
        // right after a reply.
        socket->flush();
    }
};

CheckpointSmtpServer::CheckpointSmtpServer()
{
    connect(&m_server, &QTcpServer::newConnection, this, &CheckpointSmtpServer::accept);
    // No port is given, so the system picks a free one, which portText() tells.
    m_server.listen(QHostAddress::LocalHost);
}

void CheckpointSmtpServer::stopAt(Point point, int transaction, std::function<void()> reached)
{
    m_point = point;
    m_stopped = false;
    m_stoppedRecipient.clear();
    // Counted from now: after 3 transactions, a transaction of 2 stops in the fifth.
    m_stopTransaction = m_transactions + transaction;
    m_reached = std::move(reached);
}

qsizetype CheckpointSmtpServer::copiesFor(const QByteArray& recipient) const
{
    return std::count_if(m_messages.cbegin(), m_messages.cend(),
                         [&recipient](const Message& m) { return m.recipient == recipient; });
}

void CheckpointSmtpServer::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        // A small window keeps what a client can have in flight past a
        // silent server well below a large message.
        socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 64 * 1024);
        auto session = std::make_shared<Session>();
        session->socket = socket;
        // The lambda's copy of the pointer keeps the session alive for as long as the socket's
        // connection to it exists.
        connect(socket, &QTcpSocket::readyRead, this, [this, session] { serve(*session); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        session->reply("220 checkpoint ready");
    }
}

void CheckpointSmtpServer::serve(Session& session)
{
    // Asked again before each line, since the line just handled may have silenced the session;
    // lines already received then stay unread.
    while (!session.silent && session.socket->canReadLine()) {
        QByteArray line = session.socket->readLine();
        line.chop(line.endsWith("\r\n") ? 2 : 1);
        if (session.inData)
            dataLine(session, line);
        else
            command(session, line);
    }
}

void CheckpointSmtpServer::command(Session& session, const QByteArray& line)
{
    const QByteArray verb = line.left(4).toUpper();
    if (verb == "EHLO" || verb == "HELO") {
        session.reply("250 checkpoint");
    } else if (verb == "MAIL") {
        ++m_transactions;
        session.recipient.clear();
        if (at(Point::MailFrom))
            return stop(session);
        session.reply("250 ok");
    } else if (verb == "RCPT") {
        const qsizetype open = line.indexOf('<');
        // For "RCPT TO:<a@b>" the brackets are at 8 and 12, so this takes 3 bytes from 9: a@b.
        session.recipient = line.mid(open + 1, line.lastIndexOf('>') - open - 1);
        session.reply("250 ok");
        if (at(Point::RcptAnswered))
            stop(session);
    } else if (verb == "DATA") {
        session.inData = true;
        session.content.clear();
        session.reply("354 go ahead");
    } else if (verb == "QUIT") {
        session.reply("221 bye");
        session.socket->disconnectFromHost();
    } else if (verb == "RSET" || verb == "NOOP") {
        session.reply("250 ok");
    } else {
        session.reply("500 unknown command");
    }
}

void CheckpointSmtpServer::dataLine(Session& session, const QByteArray& line)
{
    if (line != ".") {
        // Empty content marks the first line: even a blank line adds CR LF, so this holds once per
        // message.
        if (session.content.isEmpty() && at(Point::InData))
            return stop(session);
        session.content += (line.startsWith('.') ? line.mid(1) : line) + "\r\n";
        return;
    }
    session.inData = false;
    // The order around append and reply is what tells the three end points apart: dropped, kept
    // but unanswered, kept and answered.
    if (at(Point::DataEndedLost))
        return stop(session);
    m_messages.append({session.recipient, session.content});
    if (at(Point::DataEnded))
        return stop(session);
    session.reply("250 queued");
    if (at(Point::DataEndAnswered))
        stop(session);
}

bool CheckpointSmtpServer::at(Point point) const
{
    return !m_stopped && m_point == point && m_transactions == m_stopTransaction;
}

void CheckpointSmtpServer::stop(Session& session)
{
    session.silent = true;
    // Set before the handler runs, so that it can already read stopped() and the recipient.
    m_stopped = true;
    m_stoppedRecipient = session.recipient;
    if (m_reached)
        m_reached();
}
