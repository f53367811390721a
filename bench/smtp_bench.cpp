// The SMTP client's sending rate on one session: one OpenSessionSync, then
// N SendMailSync calls of a 1 KB message with one recipient each, to
// Postfix's smtp-sink on 127.0.0.1, once where the sink offers PIPELINING
// and once where it does not (smtp-sink -p); in the same run Postfix's
// smtp-source sends as many messages of the same size the same way (one
// session, no pipelining) to the same sink. The body is pulled line by line
// through OnGetData, declared 7-bit; once more with PIPELINING it is given
// as BodyRows, as the send run gives it, for the client to declare. Prints
// messages per second of each, the ratios, the client's CPU time per
// message and its memory.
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

struct Run {
    bool ok = false;
    bool pipelined = false;
    double seconds = 0;
    double cpu = 0;
    qint64 rssAfterTenth = 0;
    qint64 rssAtEnd = 0;
};

enum class Body { Pulled, Rows };

// count messages on one session to the sink on port.
Run sendAll(quint16 port, int count, Body body = Body::Pulled)
{
    Run run;
    TSyncSmtpCli client;
    client.Host = QStringLiteral("127.0.0.1");
    client.Port = QString::number(port);
    client.SignOn = QStringLiteral("bench.test");
    client.FromName = QStringLiteral("sender@bench.test");
    client.HdrFrom = client.FromName;
    client.HdrSubject = QStringLiteral("benchmark");
    client.BodyText = btAscii; // the lines as they are, as smtp-source sends them
    client.OnGetData = [](TCustomSmtpClient*, int lineNum, char* line, int, bool& more) {
        if (lineNum > bodyLines) {
            more = false;
            return;
        }
        std::memset(line, 'a' + lineNum, BodyLineLength);
        line[BodyLineLength] = '\0';
    };
    if (body == Body::Rows) {
        // The same lines: ASCII, so the client declares them 7-bit too.
        QStringList rows;
        for (int lineNum = 1; lineNum <= bodyLines; ++lineNum)
            rows.append(QString(BodyLineLength, QLatin1Char(char('a' + lineNum))));
        client.SetBodyRows(rows);
        client.OnGetData = nullptr;
    }
    if (!client.OpenSessionSync()) {
        std::printf("FAILED: %s\n", qPrintable(client.ErrorMessage()));
        return run;
    }
    run.pipelined = client.Capabilities().pipelining;

    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        client.RcptName = QStringList{QStringLiteral("r%1@bench.test").arg(i)};
        client.HdrTo = client.RcptName.first();
        if (!client.SendMailSync()) {
            std::printf("FAILED at message %d: %s\n", i, qPrintable(client.ErrorMessage()));
            return run;
        }
        if (i + 1 == count / 10)
            run.rssAfterTenth = statusField("VmRSS:");
    }
    run.seconds = double(timer.nsecsElapsed()) / 1e9;
    run.cpu = cpuSeconds() - cpuBefore;
    run.rssAtEnd = statusField("VmRSS:");
    client.QuitSync();
    run.ok = true;
    return run;
}

void print(const char* what, const Run& run, int count)
{
    std::printf("%-34s %8.0f messages/s (%.2f s), %.1f us CPU/message, %.1f MB after %d messages, %.1f MB after %d\n",
                what, count / run.seconds, run.seconds, run.cpu / count * 1e6, mb(run.rssAfterTenth), count / 10,
                mb(run.rssAtEnd), count);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    Sink sink;
    Sink plainSink;
    plainSink.options = {QStringLiteral("-p")}; // no PIPELINING offer
    if (!sink.start() || !plainSink.start()) {
        std::printf("FAILED: smtp-sink did not start\n");
        return 1;
    }

    const Run pipelined = sendAll(sink.port, count);
    const Run stepwise = sendAll(plainSink.port, count);
    const Run rows = sendAll(sink.port, count, Body::Rows);
    if (!pipelined.ok || !stepwise.ok || !rows.ok || !pipelined.pipelined || stepwise.pipelined) {
        std::printf("FAILED: the client did not send every message as expected\n");
        return 1;
    }

    // The same number and size of messages from smtp-source, on one session.
    // What this process's children used before (the build that bench/run
    // ran before it became this program counts too) is not smtp-source's.
    const double childrenCpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    QElapsedTimer timer;
    timer.start();
    QProcess source;
    source.start(QStringLiteral("/usr/sbin/smtp-source"),
                 {QStringLiteral("-d"), QStringLiteral("-s"), QStringLiteral("1"), QStringLiteral("-m"),
                  QString::number(count), QStringLiteral("-l"), QStringLiteral("1024"),
                  QStringLiteral("127.0.0.1:%1").arg(sink.port)});
    source.waitForFinished(-1);
    const double sourceSeconds = double(timer.nsecsElapsed()) / 1e9;
    // smtp-sink runs detached: only smtp-source counts.
    const double sourceCpu = cpuSeconds(RUSAGE_CHILDREN) - childrenCpuBefore;
    if (source.exitCode() != 0) {
        std::printf("FAILED: smtp-source: %s\n", source.readAllStandardError().constData());
        return 1;
    }

    const double sourceRate = count / sourceSeconds;
    std::printf("%d messages of 1 KB, one recipient each, one session, to smtp-sink on 127.0.0.1\n", count);
    print("TSyncSmtpCli::SendMailSync:", pipelined, count); // sendrun_bench reads this line
    print("TSyncSmtpCli without PIPELINING:", stepwise, count);
    print("TSyncSmtpCli with BodyRows:", rows, count);
    std::printf("%-34s %8.0f messages/s (%.2f s), %.1f us CPU/message\n", "smtp-source:", sourceRate, sourceSeconds,
                sourceCpu / count * 1e6);
    std::printf("ratio client / smtp-source: %.2f with PIPELINING, %.2f without\n",
                count / pipelined.seconds / sourceRate, count / stepwise.seconds / sourceRate);
    std::printf("client peak resident memory: %.1f MB\n", mb(statusField("VmHWM:")));
    return 0;
}
