// `skyvane send` next to the client alone, pair after pair: in each pair
// smtp_bench (beside this program) times TSyncSmtpCli sending N messages
// of 1 KB on one session to smtp-sink, then `skyvane send` sends the same
// body to a list of N addresses through its own smtp-sink, timed as a
// whole process (start-up, list, message, journal, report and log
// included), in a fresh data folder each time. Prints each pair's rates and
// ratio and the median ratio; then the command's peak resident memory for
// a list of N and of ten times N, in a first run of the message and in a
// second one after it (`--resend`, the first's journal read).
//
// Usage: cli_bench [pairs, default 10] [messages, default 10000] [--pairs-only]
#include "procstatus.h"
#include "skyvanesend.h"
#include "smtpsink.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// smtp_bench's body: 16 lines of 62 characters, 1024 bytes with the line ends.
QByteArray messageFile()
{
    QByteArray text = "benchmark\r\n";
    for (int line = 1; line <= 16; ++line)
        text += QByteArray(62, char('a' + line)) + "\r\n";
    return text;
}

// The client alone's rate from smtp_bench's line for it; 0 when it failed.
double clientAloneRate(int count)
{
    QProcess transport;
    transport.start(QCoreApplication::applicationDirPath() + QStringLiteral("/smtp_bench"), {QString::number(count)});
    transport.waitForFinished(-1);
    const QString report = QString::fromLocal8Bit(transport.readAllStandardOutput());
    const QString line = report.section(QStringLiteral("TSyncSmtpCli::SendMailSync:"), 1).section('\n', 0, 0);
    return transport.exitCode() == 0 ? line.simplified().section(' ', 0, 0).toDouble() : 0;
}


} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 10;
    const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
    std::printf("%d pairs: smtp_bench's client alone, then skyvane send, %d messages of 1 KB each to smtp-sink\n",
                pairs, count);
    std::vector<double> ratios;
    for (int pair = 1; pair <= pairs; ++pair) {
        const double client = clientAloneRate(count);
        Sink sink;
        if (client <= 0 || !sink.start()) {
            std::printf("FAILED: the client alone or smtp-sink did not run\n");
            return 1;
        }
        const SkyvaneSend command = runSkyvaneSend(count, sink.port, messageFile());
        if (!command.ok) {
            std::printf("FAILED: skyvane send did not send every message\n");
            return 1;
        }
        const double rate = count / command.seconds;
        ratios.push_back(rate / client);
        std::printf("pair %2d: client alone %6.0f messages/s, skyvane send %6.0f messages/s (%.2f s), ratio %.3f\n",
                    pair, client, rate, command.seconds, ratios.back());
    }
    std::printf("ratio skyvane send / client alone: median %.3f, min %.3f, max %.3f\n", median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));

    if (argc > 3 && QByteArray(argv[3]) == "--pairs-only")
        return 0;
    for (const bool resumed : {false, true}) {
        for (const int recipients : {count, 10 * count}) {
            Sink sink;
            const SkyvaneSend command = sink.start() ? runSkyvaneSend(recipients, sink.port, messageFile(), {}, resumed) : SkyvaneSend{};
            const char* run = resumed ? "a second skyvane send --resend" : "skyvane send";
            if (!command.ok) {
                std::printf("FAILED: %s of %d recipients\n", run, recipients);
                return 1;
            }
            std::printf("%s of %d recipients: peak resident memory %.1f MB, %.0f messages/s\n", run, recipients,
                        mb(command.peakBytes), recipients / command.seconds);
        }
    }
    return 0;
}
