#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QTcpServer>
#include <QUrlQuery>
#include <optional>

class QTcpSocket;

// The end of the browser's way back from the provider (RFC 8252 7.3): an
// HTTP listener on 127.0.0.1 at a port the system picks, for one answer. The
// answer is a GET of the redirect URI's path with the Host the URI names;
// anything else is refused and the listener waits on. Once the answer came,
// or the time ran out, nothing listens any more.
class RedirectReceiver : public QObject {
public:
    RedirectReceiver();
    ~RedirectReceiver() override;

    // False when no port could be had.
    bool listen();
    // "http://127.0.0.1:PORT/" while listening.
    QString redirectUri() const;
    // Waits in the event loop until the answer comes, or (then empty) ms
    // have passed or the program is terminating; and stops listening. The browser is told "You can close this window".
    std::optional<QUrlQuery> waitForAnswer(int ms);

    static constexpr qsizetype MaxRequestBytes = 16 * 1024;

private:
    void accept();
    void read(QTcpSocket* socket);
    bool isTheAnswer(const QByteArray& request, QUrlQuery& query) const;
    void stop();

    QTcpServer m_server;
    quint16 m_port = 0;
    QHash<QTcpSocket*, QByteArray> m_requests; // what each connection sent so far
    std::optional<QUrlQuery> m_answer;
};
