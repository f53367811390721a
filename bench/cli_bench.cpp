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
#include "smtpsink.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// smtp_bench's body: 16 lines of 62 characters, 1024 bytes with the line ends.
QByteArray messageFile()
{
    QByteArray text = "benchmark\r\n";
    for (int line = 1; line <= 16; ++line)
        text += QByteArray(62, char('a' + line)) + "\r\n";
    return text;
}

struct Finished {
    bool ok = false;
    double seconds = 0;
    qint64 peakBytes = 0;
};

// The program with its arguments, its input, output and errors /dev/null;
// timed and measured as the process it is (wait4's figures for this child
// alone).
Finished runToEnd(const std::vector<QByteArray>& arguments)
{
    std::vector<char*> argv;
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Finished finished;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return finished;
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    finished.seconds = timer.nsecsElapsed() / 1e9;
    finished.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    finished.peakBytes = qint64(usage.ru_maxrss) * 1024;
    return finished;
}

// One `skyvane send` of count recipients to the sink, in a data folder of
// its own; resumed: a second one of the same message after it, with the
// first's journal (`--resend`), which is the one measured.
Finished sendWithCommand(int count, quint16 port, bool resumed = false)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("skyvane"));
    QFile::copy(QStringLiteral(SKYVANE), program);
    QFile ini(dir.filePath(QStringLiteral("skyvane-mailer.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Data]\r\nMailServer=127.0.0.1\r\nSmtpPort=" + QByteArray::number(port)
              + "\r\nFrom=sender@bench.test\r\nSignOn=bench.test\r\n");
    ini.close();
    QFile list(dir.filePath(QStringLiteral("list.ema")));
    list.open(QIODevice::WriteOnly);
    for (int i = 0; i < count; ++i)
        list.write("r" + QByteArray::number(i) + "@bench.test\r\n");
    list.close();
    QFile message(dir.filePath(QStringLiteral("message.ems")));
    message.open(QIODevice::WriteOnly);
    message.write(messageFile());
    message.close();

    const QByteArray path = QFile::encodeName(program);
    Finished finished = runToEnd({path, "send", QFile::encodeName(list.fileName()), QFile::encodeName(message.fileName())});
    if (resumed && finished.ok)
        finished = runToEnd({path, "send", QFile::encodeName(list.fileName()), QFile::encodeName(message.fileName()),
                             "--resend"});
    return finished;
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

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
        const Finished command = sendWithCommand(count, sink.port);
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
            const Finished command = sink.start() ? sendWithCommand(recipients, sink.port, resumed) : Finished{};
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
