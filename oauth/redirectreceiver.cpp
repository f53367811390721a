#include "redirectreceiver.h"

#include "platform/application.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

QByteArray page(const char* status, const QByteArray& text)
{
    return "HTTP/1.1 " + QByteArray(status) + "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: "
        + QByteArray::number(text.size()) + "\r\nConnection: close\r\nCache-Control: no-store\r\n\r\n" + text;
}

// The page goes to the system at once: the listener may be gone before the
// event loop would write it.
void answerAndClose(QTcpSocket* socket, const QByteArray& response)
{
    socket->write(response);
    socket->flush();
    socket->disconnectFromHost();
}

} // namespace

RedirectReceiver::RedirectReceiver()
{
    m_server.setMaxPendingConnections(8);
    connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); });
}

RedirectReceiver::~RedirectReceiver()
{
    stop();
}

bool RedirectReceiver::listen()
{
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        return false;
    m_port = m_server.serverPort();
    return true;
}

QString RedirectReceiver::redirectUri() const
{
    return QStringLiteral("http://127.0.0.1:%1/").arg(m_port);
}

std::optional<QUrlQuery> RedirectReceiver::waitForAnswer(int ms)
{
    if (m_server.isListening())
        Application::waitFor([this] { return m_answer.has_value(); }, ms);
    stop();
    return m_answer;
}

void RedirectReceiver::accept()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_requests.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_requests.remove(socket);
            socket->deleteLater();
        });
    }
}

void RedirectReceiver::read(QTcpSocket* socket)
{
    const auto pending = m_requests.find(socket);
    if (pending == m_requests.end())
        return; // answered already
    *pending += socket->read(MaxRequestBytes + 1 - pending->size());
    if (pending->size() > MaxRequestBytes) {
        m_requests.erase(pending);
        answerAndClose(socket, page("431 Request Header Fields Too Large", "Request too large"));
        return;
    }
    if (!pending->contains("\r\n\r\n"))
        return;
    const QByteArray request = *pending;
    m_requests.erase(pending);
    QUrlQuery query;
    if (m_answer || !isTheAnswer(request, query)) {
        answerAndClose(socket, page("404 Not Found", "Not found"));
        return;
    }
    m_answer = query;
    answerAndClose(socket, page("200 OK", "You can close this window"));
    m_server.close(); // one answer only
}

// "GET /?code=…&state=… HTTP/1.1" with "Host: 127.0.0.1:PORT".
bool RedirectReceiver::isTheAnswer(const QByteArray& request, QUrlQuery& query) const
{
    const QList<QByteArray> lines = request.left(request.indexOf("\r\n\r\n")).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() != 3 || requestLine[0] != "GET" || !requestLine[2].startsWith("HTTP/1."))
        return false;
    const QByteArray& target = requestLine[1];
    if (target != "/" && !target.startsWith("/?"))
        return false;
    const QByteArray expectedHost = "127.0.0.1:" + QByteArray::number(m_port);
    int hosts = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == "host") {
            if (line.mid(colon + 1).trimmed() != expectedHost)
                return false;
            ++hosts;
        }
    }
    if (hosts != 1)
        return false;
    // Form encoding: "+" is a space, a "+" itself comes as %2B.
    query = QUrlQuery(QString::fromUtf8(target.mid(2).replace('+', "%20")));
    return true;
}

void RedirectReceiver::stop()
{
    m_server.close();
    const QList<QTcpSocket*> open = m_requests.keys();
    m_requests.clear();
    for (QTcpSocket* socket : open)
        socket->abort(); // a connection that never sent its request
}
