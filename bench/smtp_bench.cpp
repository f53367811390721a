// The SMTP client's sending rate on one session: one OpenSessionSync, then
// N SendMailSync calls of a 1 KB message with one recipient each, to
// Postfix's smtp-sink on 127.0.0.1; in the same run Postfix's smtp-source
// sends as many messages of the same size the same way (one session, no
// pipelining) to the same sink. Prints messages per second of both, their
// ratio, the client's CPU time per message and its memory.
//
// Usage: smtp_bench [messages, default 10000]
#include "procstatus.h"
#include "smtpsink.h"
#include "transport/syncsmtpcli.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>
#include <cstring>

namespace {

// 16 lines of 62 characters and CR LF: 1024 bytes of body.
constexpr int bodyLines = 16;
constexpr int BodyLineLength = 62;

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    Sink sink;
    if (!sink.start()) {
        std::printf("FAILED: smtp-sink did not start\n");
        return 1;
    }

    TSyncSmtpCli client;
    client.Host = QStringLiteral("127.0.0.1");
    client.Port = QString::number(sink.port);
    client.SignOn = QStringLiteral("bench.test");
    client.FromName = QStringLiteral("sender@bench.test");
    client.HdrFrom = client.FromName;
    client.HdrSubject = QStringLiteral("benchmark");
    client.OnGetData = [](TCustomSmtpClient*, int lineNum, char* line, int, bool& more) {
        if (lineNum > bodyLines) {
            more = false;
            return;
        }
        std::memset(line, 'a' + lineNum, BodyLineLength);
        line[BodyLineLength] = '\0';
    };
    if (!client.OpenSessionSync()) {
        std::printf("FAILED: %s\n", qPrintable(client.ErrorMessage()));
        return 1;
    }

    const double cpuBefore = cpuSeconds();
    qint64 rssAfterTenth = 0;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        client.RcptName = QStringList{QStringLiteral("r%1@bench.test").arg(i)};
        client.HdrTo = client.RcptName.first();
        if (!client.SendMailSync()) {
            std::printf("FAILED at message %d: %s\n", i, qPrintable(client.ErrorMessage()));
            return 1;
        }
        if (i + 1 == count / 10)
            rssAfterTenth = statusField("VmRSS:");
    }
    const double clientSeconds = timer.nsecsElapsed() / 1e9;
    const double clientCpu = cpuSeconds() - cpuBefore;
    const qint64 rssAtEnd = statusField("VmRSS:");
    client.QuitSync();

    // The same number and size of messages from smtp-source, on one session.
    timer.restart();
    QProcess source;
    source.start(QStringLiteral("/usr/sbin/smtp-source"),
                 {QStringLiteral("-d"), QStringLiteral("-s"), QStringLiteral("1"), QStringLiteral("-m"),
                  QString::number(count), QStringLiteral("-l"), QStringLiteral("1024"),
                  QStringLiteral("127.0.0.1:%1").arg(sink.port)});
    source.waitForFinished(-1);
    const double sourceSeconds = timer.nsecsElapsed() / 1e9;
    const double sourceCpu = cpuSeconds(RUSAGE_CHILDREN); // smtp-sink runs detached: only smtp-source counts
    if (source.exitCode() != 0) {
        std::printf("FAILED: smtp-source: %s\n", source.readAllStandardError().constData());
        return 1;
    }

    const double clientRate = count / clientSeconds;
    const double sourceRate = count / sourceSeconds;
    std::printf("%d messages of 1 KB, one recipient each, one session, to smtp-sink on 127.0.0.1\n", count);
    std::printf("TSyncSmtpCli::SendMailSync: %8.0f messages/s (%.2f s)\n", clientRate, clientSeconds);
    std::printf("smtp-source:                %8.0f messages/s (%.2f s)\n", sourceRate, sourceSeconds);
    std::printf("ratio client / smtp-source: %.2f\n", clientRate / sourceRate);
    std::printf("CPU time per message: client %.1f us, smtp-source %.1f us\n", clientCpu / count * 1e6,
                sourceCpu / count * 1e6);
    std::printf("client resident memory: %.1f MB after %d messages, %.1f MB after %d, peak %.1f MB\n",
                rssAfterTenth / 1048576.0, count / 10, rssAtEnd / 1048576.0, count,
                statusField("VmHWM:") / 1048576.0);
    return 0;
}
