#include "dnsmasq.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>
#include <QUdpSocket>

namespace testsupport {

namespace {

const QString kDnsmasq = QStringLiteral("/usr/sbin/dnsmasq");

// Answers a query once dnsmasq has bound its socket.
bool answers(const QHostAddress& address)
{
    QUdpSocket socket;
    // A query for "ready.test" TXT, id 0x1234.
    const QByteArray query = QByteArray::fromHex("123401000001000000000000") + "\x05ready\x04test"
        + QByteArray::fromHex("0000100001");
    socket.writeDatagram(query, address, 53);
    return socket.waitForReadyRead(200) && socket.hasPendingDatagrams();
}

} // namespace

Dnsmasq::Dnsmasq(const Records& records)
{
    if (!QFile::exists(kDnsmasq)) {
        m_reason = QStringLiteral("no %1 (Debian's dnsmasq-base)").arg(kDnsmasq);
        return;
    }
    const quint32 pid = quint32(QCoreApplication::applicationPid());
    m_address = QHostAddress(
        quint32(0x7F000000u | ((pid % 250 + 2) << 16) | ((QRandomGenerator::global()->bounded(250u) + 2) << 8) | 53));
    QStringList args{QStringLiteral("--keep-in-foreground"),
                     QStringLiteral("--conf-file=/dev/null"),
                     QStringLiteral("--no-resolv"),
                     QStringLiteral("--no-hosts"),
                     QStringLiteral("--no-poll"),
                     QStringLiteral("--pid-file="),
                     QStringLiteral("--port=53"),
                     QStringLiteral("--bind-interfaces"),
                     QStringLiteral("--listen-address=") + m_address.toString(),
                     QStringLiteral("--local=/test/"),
                     QStringLiteral("--local=/com/"),
                     QStringLiteral("--log-facility=-")};
    for (const QString& txt : records.txt)
        args << QStringLiteral("--txt-record=") + txt;
    for (const QString& mx : records.mx)
        args << QStringLiteral("--mx-host=") + mx;
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(kDnsmasq, args);
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        if (answers(m_address))
            return;
        QThread::msleep(20);
    }
    m_process.waitForFinished(100);
    m_reason = QStringLiteral("dnsmasq could not listen on %1 port 53: %2")
                   .arg(m_address.toString(), QString::fromLocal8Bit(m_process.readAll()).trimmed());
}

Dnsmasq::~Dnsmasq()
{
    m_process.kill();
    m_process.waitForFinished(5000);
}

} // namespace testsupport
