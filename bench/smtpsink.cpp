/*
 * Finds a local port, reads CPU usage and runs a detached smtp-sink whose life is tied to a Sink
 * object through its pid.
 */
#include "smtpsink.h"

#include <QProcess>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <csignal>
#include <unistd.h>

quint16 freePort()
{
    // The listener closes on return, which frees the port for the sink.
    QTcpServer server;
    return server.listen(QHostAddress::LocalHost, 0) ? server.serverPort() : 0;
}

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

bool Sink::start()
{
    QStringList args = options;
    if (geteuid() == 0)
        args << QStringLiteral("-u") << QStringLiteral("nobody"); // it refuses to run as root otherwise
    args << QStringLiteral("127.0.0.1:%1").arg(port) << QStringLiteral("1024");
    if (!QProcess::startDetached(QStringLiteral("/usr/sbin/smtp-sink"), args, QString(), &pid))
        return false;
    // A started process may not listen yet, so connecting is retried up to 100 times.
    for (int i = 0; i < 100; ++i) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        if (probe.waitForConnected(100))
            return true;
        QThread::msleep(50);
    }
    return false;
}

Sink::~Sink()
{
    // Without a start pid is 0, and kill(0) would signal our whole process group.
    if (pid > 0)
        kill(pid_t(pid), SIGTERM);
}
