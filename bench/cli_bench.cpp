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
// With --fields the pairs are two runs of `skyvane send` over the same CSV
// list (email, first name, last name, city, id), each message with a file
// of 1 KB: one with four merge fields in the subject and the body and the
// file named per recipient (--attach 'att/{{id}}.txt'), one with the same
// text without fields and one file for everybody; the ratio is the first
// run's rate over the second's.
//
// Usage: cli_bench [pairs, default 10] [messages, default 10000] [--pairs-only]
//        cli_bench --fields [pairs, default 10] [messages, default 10000]
#include "procstatus.h"
#include "skyvanesend.h"
#include "smtpsink.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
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

// What a run sends: the message file's text, the list's and --attach.
struct Variant {
    QByteArray message = messageFile();
    bool csv = false;
    QString attach; // relative to the data folder; empty: none
};

// The fields' message: four fields in the subject and the body, the same
// length as without them give or take the values.
QByteArray fieldsMessage(bool withFields)
{
    QByteArray text = withFields ? "Invoice {{id}} for {{first name}}\r\n" : "Invoice 100017 for Anna\r\n";
    text += withFields ? "Dear {{first name}} {{last name}} of {{city}},\r\n" : "Dear Anna Smith of Lyon,\r\n";
    for (int line = 2; line <= 16; ++line)
        text += QByteArray(62, char('a' + line)) + "\r\n";
    return text;
}

void writeCsvList(const QString& path, int count)
{
    QFile list(path);
    list.open(QIODevice::WriteOnly);
    QByteArray rows = "email,first name,last name,city,id\r\n";
    for (int i = 0; i < count; ++i)
        rows += "r" + QByteArray::number(i) + "@bench.test,Anna" + QByteArray::number(i % 97) + ",Smith,Lyon,"
            + QByteArray::number(100000 + i) + "\r\n";
    list.write(rows);
}

// One file of 1 KB for each recipient (att/ID.txt) and one for everybody.
void writeAttachments(const QDir& dir, int count)
{
    dir.mkpath(QStringLiteral("att"));
    const QByteArray kilobyte(1024, 'x');
    const auto write = [&](const QString& name) {
        QFile file(dir.filePath(QStringLiteral("att/") + name));
        file.open(QIODevice::WriteOnly);
        file.write(kilobyte);
    };
    write(QStringLiteral("all.txt"));
    for (int i = 0; i < count; ++i)
        write(QString::number(100000 + i) + QStringLiteral(".txt"));
}

// One `skyvane send` of count recipients to the sink, in a data folder of
// its own; resumed: a second one of the same message after it, with the
// first's journal (`--resend`), which is the one measured.
SkyvaneSend sendWithCommand(int count, quint16 port, bool resumed = false, const Variant& variant = {})
{
    QTemporaryDir dir;
    const QString program = prepareCommandFolder(dir, port);
    QFile list(dir.filePath(variant.csv ? QStringLiteral("list.csv") : QStringLiteral("list.ema")));
    if (variant.csv) {
        writeCsvList(list.fileName(), count);
        writeAttachments(QDir(dir.path()), count);
    } else {
        list.open(QIODevice::WriteOnly);
        for (int i = 0; i < count; ++i)
            list.write("r" + QByteArray::number(i) + "@bench.test\r\n");
        list.close();
    }
    QFile message(dir.filePath(QStringLiteral("message.ems")));
    message.open(QIODevice::WriteOnly);
    message.write(variant.message);
    message.close();

    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> arguments = {path, "send", QFile::encodeName(list.fileName()),
                                         QFile::encodeName(message.fileName())};
    if (!variant.attach.isEmpty())
        arguments.insert(arguments.end(), {"--attach", QFile::encodeName(dir.filePath(variant.attach))});
    SkyvaneSend finished = runToEnd(arguments);
    if (resumed && finished.ok) {
        arguments.emplace_back("--resend");
        finished = runToEnd(arguments);
    }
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

} // namespace

// The run with fields against the same run without, pair after pair.
int compareFields(int pairs, int count)
{
    std::printf("%d pairs: skyvane send with four fields and a file per recipient, then without fields and one "
                "file, %d recipients of a CSV list to smtp-sink\n",
                pairs, count);
    const Variant withFields{fieldsMessage(true), true, QStringLiteral("att/{{id}}.txt")};
    const Variant without{fieldsMessage(false), true, QStringLiteral("att/all.txt")};
    std::vector<double> ratios;
    for (int pair = 1; pair <= pairs; ++pair) {
        double rates[2] = {};
        for (int i = 0; i < 2; ++i) {
            Sink sink;
            const SkyvaneSend run = sink.start()
                ? sendWithCommand(count, sink.port, false, i == 0 ? withFields : without)
                : SkyvaneSend{};
            if (!run.ok) {
                std::printf("FAILED: skyvane send %s fields did not send every message\n", i == 0 ? "with" : "without");
                return 1;
            }
            rates[i] = count / run.seconds;
        }
        ratios.push_back(rates[0] / rates[1]);
        std::printf("pair %2d: with fields %6.0f messages/s, without %6.0f messages/s, ratio %.3f\n", pair, rates[0],
                    rates[1], ratios.back());
    }
    std::printf("ratio with fields / without: median %.3f, min %.3f, max %.3f\n", median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool fields = argc > 1 && qstrcmp(argv[1], "--fields") == 0;
    if (fields) {
        --argc;
        ++argv;
    }
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 10;
    const int count = argc > 2 ? std::atoi(argv[2]) : 10000;
    if (fields)
        return compareFields(pairs, count);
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
        const SkyvaneSend command = sendWithCommand(count, sink.port);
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
            const SkyvaneSend command = sink.start() ? sendWithCommand(recipients, sink.port, resumed) : SkyvaneSend{};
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
