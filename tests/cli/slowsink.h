#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <functional>

namespace testsupport {

// A loopback SMTP server that takes every message but answers the end of
// each one's data only after a delay, so that a run is in flight for as long
// as a test needs (for a signal in the middle of a transaction). It runs in
// the test's thread, while the test turns the event loop.
class SlowSink : public QObject {
public:
    explicit SlowSink(int delayMs);

    quint16 port() const { return m_server.serverPort(); }
    QString portText() const { return QString::number(port()); }

    int replyDelayMs;
    // Called as the end of a message's data arrives, before its reply.
    std::function<void()> onEndOfData;
    // The recipients of the messages taken, in order.
    QStringList delivered;
    // Every command line received (data lines left out).
    QList<QByteArray> commands;

private:
    void accept();

    QTcpServer m_server;
};

} // namespace testsupport
