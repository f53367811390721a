// The price of the secure session: the same N messages of 1 KB, each with
// one recipient, on one session to the same kind of local server (aiosmtpd
// through tests/support/tls_smtpd.py, storing every message), once in plain
// text and once over STARTTLS with AUTH PLAIN, alternately, twice each.
// Prints the best rate of each, the client's own CPU time per message, and
// the ratios.
//
// Usage: securesession_bench [messages, default 2000]
#include "tests/support/tlsservers.h"
#include "transport/syncsmtpcli.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

namespace {

using testsupport::TlsSmtpd;

struct Run {
    double seconds = 1e30;
    double cpu = 1e30; // this process's user and system time
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// One session of count messages; false on a failure.
bool sendAll(Run& best, TlsSmtpd& server, TSmtpSecurity security, int count)
{
    TSyncSmtpCli client;
    client.Host = QStringLiteral("localhost");
    client.Port = server.portText();
    client.SignOn = QStringLiteral("bench.test");
    client.Security = security;
    client.CaFile = testsupport::testCertificates().caFile;
    if (security != smtpSecurityNone) {
        client.AuthUser = testsupport::testUser();
        client.Password = testsupport::testPassword();
    }
    client.FromName = client.HdrFrom = QStringLiteral("bench@example.com");
    client.RcptName = QStringList{QStringLiteral("rcpt@example.com")};
    client.HdrSubject = QStringLiteral("benchmark");
    client.OnGetData = [](TCustomSmtpClient*, int lineNum, char* line, int maxLen, bool& more) {
        more = lineNum <= 16; // 16 lines of 63 characters and CR LF: 1 KB
        if (more)
            std::snprintf(line, size_t(maxLen), "%.63s",
                          "The quick brown fox jumps over the lazy dog, line after line ...");
    };

    const double cpuBefore = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    if (!client.OpenSessionSync()) {
        std::fprintf(stderr, "session failed: %s\n", qPrintable(client.ErrorMessage()));
        return false;
    }
    for (int i = 0; i < count; ++i) {
        if (!client.SendMailSync()) {
            std::fprintf(stderr, "message %d failed: %s\n", i, qPrintable(client.ErrorMessage()));
            return false;
        }
    }
    client.QuitSync();
    best.seconds = std::min(best.seconds, double(timer.nsecsElapsed()) / 1e9);
    best.cpu = std::min(best.cpu, cpuSeconds() - cpuBefore);
    return true;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 2000;

    TlsSmtpd::Options plainOptions;
    plainOptions.security = TlsSmtpd::Security::None;
    plainOptions.requireStartTls = false;
    plainOptions.authRequired = false;
    TlsSmtpd plain(plainOptions);
    TlsSmtpd secure({}); // STARTTLS required, then AUTH

    Run best[2];
    for (int round = 0; round < 2; ++round) {
        if (!sendAll(best[0], plain, smtpSecurityNone, count) || !sendAll(best[1], secure, smtpStartTls, count))
            return 1;
    }
    std::printf("%d messages of 1 KB on one session, best of 2 runs each\n", count);
    const char* const names[] = {"plain", "STARTTLS + AUTH"};
    for (int kind = 0; kind < 2; ++kind)
        std::printf("%-16s %7.3f s  %6.0f messages/s  client CPU %5.1f us/message\n", names[kind], best[kind].seconds,
                    count / best[kind].seconds, best[kind].cpu / count * 1e6);
    std::printf("STARTTLS / plain: %.2f times the time, %.2f times the client's CPU\n",
                best[1].seconds / best[0].seconds, best[1].cpu / best[0].cpu);
    return 0;
}
