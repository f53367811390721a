// Writes the benchmarks' inputs as files, for the benchmark of the real
// program (bench/realprogram.sh), which gives them to the program as a user
// would: the same as the window benchmarks give the windows.
//
// Usage: benchfiles mailbox FILE MESSAGES [--fourth-without-subject]
//                                          prints how many different addresses it holds
//        benchfiles recipients FILE COUNT   an address file of the send run's recipients
//        benchfiles addresses FILE COUNT    the Load benchmark's address file
//        benchfiles message FILE            the working message: its subject line, then its body
#include "bench/benchinputs.h"
#include "bench/mailboxgen.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool write(const char* path, const QByteArray& text)
{
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QByteArray crlfLines(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n")).toUtf8();
}

int usage()
{
    std::fprintf(stderr,
                 "usage: benchfiles mailbox|recipients|addresses FILE N, or benchfiles message FILE\n"
                 "       (mailbox: --fourth-without-subject after N)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "message") == 0)
        return write(argv[2], crlfLines(QStringList{kBenchmarkSubject} + benchmarkBodyLines())) ? 0 : 1;
    if (argc < 4 || std::atoi(argv[3]) <= 0)
        return usage();
    const char* verb = argv[1];
    const char* path = argv[2];
    const int count = std::atoi(argv[3]);
    if (std::strcmp(verb, "mailbox") == 0 && argc <= 5) {
        const std::optional<MailboxSubjects> subjects = argc == 5 ? mailboxSubjectsOption(argv[4])
                                                                  : MailboxSubjects::Every;
        if (!subjects)
            return usage();
        writeBenchmarkMailbox(path, count, *subjects);
        std::printf("%d\n", benchmarkMailboxAddresses(count));
        return 0;
    }
    if (argc != 4)
        return usage();
    if (std::strcmp(verb, "recipients") == 0)
        return write(path, crlfLines(benchmarkRecipients(count)) + "\r\n") ? 0 : 1;
    if (std::strcmp(verb, "addresses") == 0)
        return write(path, benchmarkAddressFile(count)) ? 0 : 1;
    return usage();
}
