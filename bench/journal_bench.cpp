// Reading a message's journal far larger than the list about to be sent:
// a journal of SIZE MB (default 300, about 7 million lines of other lists'
// recipients) is written to a temporary folder, then read for a list of 5
// addresses, 2 of which it holds, as the send run does before its
// questions. Prints the time, the peak resident memory above the idle
// process, and `grep -c` over the same file for scale.
// Usage: journal_bench [SIZE_MB]
#include "bench/procstatus.h"
#include "mailing/sendjournal.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const qint64 sizeMb = argc > 1 ? std::max(1, std::atoi(argv[1])) : 300;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("message-0123456789abcdef.journal"));
    qint64 lines = 0;
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) {
            std::printf("FAILED: cannot write %s\n", qPrintable(path));
            return 1;
        }
        file.write("skyvane-journal 2\n");
        QByteArray block;
        for (int i = 0; i < 100'000; ++i)
            block += "sent\t2026-12-30T10:00:00Z\trecipient" + QByteArray::number(i) + "%40lists.example.com\n";
        const int perBlock = 100'000;
        file.write("sent\t2026-12-30T09:00:00Z\tann%40example.com\n");
        while (file.size() < sizeMb << 20) {
            file.write(block);
            lines += perBlock;
        }
        file.write("sent\t2026-12-30T11:00:00Z\tcy%40example.net\n");
        lines += 2;
    }
    const QStringList list = {"ann@example.com", "bob@example.org", "cy@example.net", "dan@example.net",
                              "eve@example.org"};

    resetPeak();
    const qint64 idle = statusField("VmRSS:");
    QElapsedTimer timer;
    timer.start();
    const EarlierRun earlier = SendJournal::read({path}, list);
    const double seconds = timer.nsecsElapsed() / 1e9;
    const qint64 peak = statusField("VmHWM:");
    std::printf("journal of %.0f MB, %lld lines; list of %lld addresses\n", mb(QFile(path).size()),
                static_cast<long long>(lines), static_cast<long long>(list.size()));
    std::printf("read: %.2f s, %lld of the list delivered, peak %.1f MB above the idle %.1f MB\n", seconds,
                static_cast<long long>(earlier.count(EarlierRun::Delivered)), mb(peak - idle), mb(idle));

    QProcess grep;
    timer.restart();
    grep.start(QStringLiteral("grep"), {QStringLiteral("-c"), QStringLiteral("%40example\\."), path});
    grep.waitForFinished(-1);
    std::printf("grep -c over the same file: %.2f s (%s lines)\n", timer.nsecsElapsed() / 1e9,
                grep.readAllStandardOutput().trimmed().constData());
    return earlier.count(EarlierRun::Delivered) == 2 ? 0 : 1;
}
