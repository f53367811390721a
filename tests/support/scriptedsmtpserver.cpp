/*
 * Plays the server side of SMTP sessions on a loopback port, in one of two modes that the
 * constructor chooses. In table mode each client has its own buffer, and each complete line in it
 * is answered by its verb. In dialogue mode m_next marks the current line, and every event (a new
 * client, received bytes, a close, a timer) calls play(), which runs lines until one has to wait.
 * Both modes add what arrives to m_received.
 */
#include "scriptedsmtpserver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <memory>
#include <stdexcept>

namespace testsupport {

// An unknown escape gives the character after the backslash, and a lone backslash at the end stays
// as it is. The text passes through Latin-1, so each character below 256 becomes one byte.
QByteArray unescape(const QString& text)
{
    const QByteArray in = text.toLatin1();
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] != '\\' || i + 1 == in.size()) {
            out += in[i];
            continue;
        }
        const char c = in[++i];
        if (c == 'r')
            out += '\r';
        else if (c == 'n')
            out += '\n';
        else if (c == '0')
            out += '\0';
        else if (c == 'x' && i + 2 < in.size()) {
            // For \x41 this reads "41" and appends the byte 0x41; i then stands on the last digit,
            // and the loop steps past it.
            out += char(in.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else
            out += c;
    }
    return out;
}

void ScriptedSmtpServer::listen()
{
    // Throwing from the constructor stops a test at once instead of leaving it to connect to a
    // port nobody listens on.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("scripted server cannot listen on 127.0.0.1");
}

ScriptedSmtpServer::ScriptedSmtpServer(Script script) : m_script(std::move(script))
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedSmtpServer::acceptForTable);
    listen();
}

ScriptedSmtpServer::ScriptedSmtpServer(const QStringList& dialogue) : m_dialogue(dialogue)
{
    connect(&m_server, &QTcpServer::newConnection, this, &ScriptedSmtpServer::acceptForDialogue);
    listen();
}

void ScriptedSmtpServer::acceptForTable()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Shared with the lambda, so each client's unfinished line is kept apart from the others'
        // for as long as its connection to the slot exists.
        auto pending = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, pending] { answerFromTable(socket, *pending); });
        if (!m_script.greeting.isEmpty())
            socket->write(m_script.greeting + "\r\n");
    }
}

void ScriptedSmtpServer::answerFromTable(QTcpSocket* socket, QByteArray& pending)
{
    const QByteArray bytes = socket->readAll();
    m_received += bytes;
    pending += bytes;
    // A TLS record starts with its content type, 22 for a handshake.
    if (m_script.dropInHandshake && pending.startsWith('\x16')) {
        // The length 5 is given because the data contains a zero byte. The record header announces
        // 0x40, or 64, bytes, and none follow before the close.
        socket->write(QByteArray("\x16\x03\x03\x00\x40", 5));
        socket->disconnectFromHost();
        return;
    }
    qsizetype end;
    // One read may hold several commands or part of one; an incomplete line stays in pending for
    // the next read.
    while ((end = pending.indexOf("\r\n")) >= 0) {
        const QByteArray line = pending.left(end);
        pending.remove(0, end + 2);
        // The verb is upper-cased, so "ehlo client" finds the reply under "EHLO"; the keys of the
        // table must be in upper case.
        const QByteArray verb = line.split(' ').constFirst().toUpper();
        socket->write(m_script.replies.value(verb, "500 Command not recognized") + "\r\n");
    }
}

QString ScriptedSmtpServer::failure() const
{
    if (!m_failure.isEmpty())
        return m_failure;
    if (m_next < m_dialogue.size())
        return QStringLiteral("dialogue stopped at line %1: %2").arg(m_next + 1).arg(m_dialogue[m_next]);
    return QString();
}

bool ScriptedSmtpServer::waitForFinished(int ms)
{
    const QDeadlineTimer deadline(ms);
    // A failed dialogue can never finish, so a failure ends the wait before the deadline.
    while (!finished() && m_failure.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return finished();
}

void ScriptedSmtpServer::acceptForDialogue()
{
    // One client at a time: the next waits until the one before has gone.
    if (m_client && !m_clientClosed)
        return;
    QTcpSocket* socket = m_server.nextPendingConnection();
    if (!socket)
        return;
    if (m_client) {
        // Signals of the old socket would otherwise act on the new client's state. It is deleted
        // later because this may run inside its own disconnected signal.
        m_client->disconnect(this);
        m_client->deleteLater();
    }
    m_client = socket;
    m_clientClosed = false;
    // Unmatched bytes of the client before must not be compared with this one's lines.
    m_pending.clear();
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, &ScriptedSmtpServer::readClient);
    connect(socket, &QTcpSocket::disconnected, this, &ScriptedSmtpServer::clientGone);
    play();
}

void ScriptedSmtpServer::readClient()
{
    const QByteArray bytes = m_client->readAll();
    m_received += bytes;
    m_pending += bytes;
    play();
}

void ScriptedSmtpServer::clientGone()
{
    // Set before play(), so that a D line can pass and a C line without a complete answer fails.
    m_clientClosed = true;
    play();
    if (m_server.hasPendingConnections())
        acceptForDialogue();
}

void ScriptedSmtpServer::fail(const QString& why)
{
    // Only the first failure is kept, and its text is built before m_next moves to the end.
    // finished() stays false because m_failure is not empty.
    if (m_failure.isEmpty())
        m_failure = QStringLiteral("line %1 (%2): %3").arg(m_next + 1).arg(m_dialogue.value(m_next), why);
    m_next = m_dialogue.size();
    if (m_client)
        m_client->abort();
}

void ScriptedSmtpServer::play()
{
    // Qt may signal inside the calls below (a close emits disconnected); the
    // outer call goes on with whatever that changed.
    if (m_playing)
        return;
    m_playing = true;
    playLines();
    m_playing = false;
}

void ScriptedSmtpServer::playLines()
{
    // The conditions are read afresh for each line, as a close inside the loop may have brought in
    // another client.
    while (m_client && !m_waiting && m_next < m_dialogue.size() && m_failure.isEmpty()) {
        const QString line = m_dialogue[m_next];
        const QString kind = line.left(2);
        // The text starts after the kind and one space: "S: 250 OK" sends "250 OK".
        const QString text = line.mid(3);
        // These lines need a live connection, so the dialogue stays at this line until another
        // client connects.
        if (m_clientClosed
            && (kind == QLatin1String("S:") || kind == QLatin1String("R:") || line == QLatin1String("X")))
            return; // for the next client
        if (kind == QLatin1String("S:")) {
            m_client->write(text.toLatin1() + "\r\n");
            // Flushing at once keeps the bytes of this line from being joined with those of the
            // next.
            m_client->flush();
        } else if (kind == QLatin1String("R:")) {
            m_client->write(unescape(text));
            m_client->flush();
        } else if (kind == QLatin1String("C:")) {
            const qsizetype end = m_pending.indexOf("\r\n");
            if (end < 0) {
                if (m_clientClosed)
                    fail(QStringLiteral("the client closed the connection; unmatched: ")
                         + QString::fromLatin1(m_pending));
                return; // wait for more
            }
            const QByteArray got = m_pending.left(end);
            m_pending.remove(0, end + 2);
            const QByteArray want = text.toLatin1();
            // Without a star the line must match exactly, including case; "EHLO *" accepts "EHLO
            // client.memory".
            const bool matches = want.endsWith('*') ? got.startsWith(want.chopped(1)) : got == want;
            if (!matches) {
                fail(QStringLiteral("the client sent: ") + QString::fromLatin1(got));
                return;
            }
        } else if (kind == QLatin1String("W:")) {
            m_waiting = true;
            QTimer::singleShot(text.toInt(), this, [this] {
                m_waiting = false;
                play();
            });
            // Advanced here because of the return, so the timer's play() starts at the next line.
            // Bytes that arrive meanwhile collect in m_pending, and m_waiting holds back the
            // dialogue.
            ++m_next;
            return;
        } else if (line == QLatin1String("X")) {
            m_client->disconnectFromHost();
        } else if (line == QLatin1String("D")) {
            // Bytes no C line has matched are a failure even while the client is still connected.
            if (!m_pending.isEmpty()) {
                fail(QStringLiteral("the client sent more: ") + QString::fromLatin1(m_pending));
                return;
            }
            if (!m_clientClosed)
                return; // wait for the close
        } else {
            fail(QStringLiteral("not a script line"));
            return;
        }
        // Reached only when a line is done; a return above that waits leaves m_next, so the same
        // line is tried again at the next event.
        ++m_next;
    }
}

} // namespace testsupport
