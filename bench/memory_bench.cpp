// Resident memory of one program over repeated commands on the same data:
// the Extract of a generated mailbox, the Load of an address file and a
// send run to that list (to smtp-sink on 127.0.0.1), in one main window,
// again and again (offscreen, the dialogs scripted; with bench/run --x on
// an X display, shown and answered). Prints the resident size after each
// command of each round and, at the end, each command's size after the
// last round against the size after the first.
//
// Usage: memory_bench [rounds 10] [commands els] [messages 200000] [recipients 10000] [--fourth-without-subject]
//   commands: the commands of a round in order, e Extract, l Load, s Send Emails
#include "app/controls.h"
#include "app/formnames.h"
#include "app/mailerwindows.h"
#include "app/mainwindow.h"
#include "app/setupwindow.h"
#include "bench/benchinputs.h"
#include "bench/benchprogram.h"
#include "bench/mailboxgen.h"
#include "bench/procstatus.h"
#include "bench/smtpsink.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

struct Command {
    const char* name;
    std::function<bool()> run;    // false when it did not do all of its work
    std::vector<qint64> resident; // after each round
};

// What the program holds once the command and the repaints after it are done.
qint64 residentAfter(const std::function<bool()>& command, bool& ok)
{
    ok = command() && ok;
    QApplication::processEvents();
    return statusField("VmRSS:");
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 10;
    const QByteArray order = argc > 2 ? QByteArray(argv[2]) : QByteArray("els");
    const int messages = argc > 3 ? std::atoi(argv[3]) : 200000;
    const int recipients = argc > 4 ? std::atoi(argv[4]) : 10000;
    const std::optional<MailboxSubjects> subjects = argc > 5 ? mailboxSubjectsOption(argv[5]) : MailboxSubjects::Every;
    const auto commandLetter = [](char c) { return c == 'e' || c == 'l' || c == 's'; };
    if (rounds < 1 || order.isEmpty() || !std::all_of(order.begin(), order.end(), commandLetter) || messages < 1
        || recipients < 1 || argc > 6 || !subjects) {
        std::fprintf(stderr,
                     "usage: memory_bench [rounds] [commands of e, l, s] [messages] [recipients] "
                     "[--fourth-without-subject]\n");
        return 2;
    }

    const QString mailbox = program.filePath(QStringLiteral("bench.mbx"));
    writeBenchmarkMailbox(QFile::encodeName(mailbox).toStdString(), messages, *subjects);
    const QString list = program.filePath(QStringLiteral("list.ema"));
    {
        QFile f(list);
        if (!f.open(QIODevice::WriteOnly)
            || f.write(benchmarkRecipients(recipients).join(QStringLiteral("\r\n")).toLatin1()) < 0) {
            std::printf("FAILED: cannot write %s\n", qPrintable(list));
            return 1;
        }
    }
    Sink sink; // takes every message and keeps none
    if (!sink.start()) {
        std::printf("FAILED: smtp-sink did not start\n");
        return 1;
    }

    MailerWindows windows;
    MainWindow& form = *windows.main;
    form.show();
    QApplication::processEvents();
    formControl<QLineEdit>(*form.setup(), "hostEdit")->setText(QStringLiteral("127.0.0.1"));
    formControl<QLineEdit>(*form.setup(), "portEdit")->setText(QString::number(sink.port));
    formControl<QLineEdit>(form, "fromEdit")->setText(QStringLiteral("sender@example.com"));
    formControl<QLineEdit>(form, "signOnEdit")->setText(QStringLiteral("bench"));
    formControl<QLineEdit>(form, "subjectEdit")->setText(kBenchmarkSubject);
    formControl<QPlainTextEdit>(form, "messageBody")->setPlainText(benchmarkBodyLines().join(QLatin1Char('\n')));
    formControl<QLineEdit>(form, "mailboxEdit")->setText(mailbox);
    formControl<DoubleClickEdit>(form, "addressFileEdit")->setText(list);

    const int addresses = benchmarkMailboxAddresses(messages);
    const auto extract = [&] {
        formControl<QToolButton>(form, "extractButton")->click();
        return form.addresses().count() == addresses;
    };
    const auto load = [&] {
        formControl<QToolButton>(form, "loadAddressesButton")->click();
        return form.addresses().count() == recipients;
    };
    const auto send = [&] {
        const qsizetype listed = form.addresses().count();
        program.prompts.answers = {true}; // "Are you connected to the Internet now?"
        formControl<QToolButton>(form, "sendButton")->click();
        return formControl<QLabel>(form, "statusLabel")->text() == QStringLiteral("%1/0/%1").arg(listed);
    };
    std::vector<Command> commands;
    for (const char c : order)
        commands.push_back(c == 'e'       ? Command{"Extract", extract, {}}
                               : c == 'l' ? Command{"Load Email List", load, {}}
                                          : Command{"Send Emails", send, {}});
    const qint64 start = statusField("VmRSS:");
    bool ok = true;
    std::printf("%d rounds of %s: Extract of %d messages%s (%d addresses), Load of %d addresses, Send Emails to the "
                "list; %s platform, %s\n",
                rounds, order.constData(), messages,
                *subjects == MailboxSubjects::FourthMissing ? ", every fourth without Subject" : "", addresses,
                recipients, qPrintable(QApplication::platformName()), program.dialogs());
    std::printf("resident before the first: %.1f MB\nround", mb(start));
    for (const Command& c : commands)
        std::printf("  %12s", c.name);
    std::printf("\n");
    for (int round = 1; round <= rounds; ++round) {
        std::printf("%5d", round);
        for (Command& c : commands) {
            c.resident.push_back(residentAfter(c.run, ok));
            std::printf("  %9.1f MB", mb(c.resident.back()));
        }
        std::printf("\n");
        std::fflush(stdout);
    }
    double worst = 0;
    for (const Command& c : commands) {
        const double growth = double(c.resident.back()) / double(c.resident.front()) - 1;
        const qint64 most = *std::max_element(c.resident.begin(), c.resident.end());
        std::printf("after %-12s round %d against round 1: %+.1f %% (%.1f -> %.1f MB, at most %.1f MB)\n", c.name,
                    rounds, 100 * growth, mb(c.resident.front()), mb(c.resident.back()), mb(most));
        worst = std::max(worst, double(most) / double(c.resident.front()) - 1);
    }
    std::printf("largest growth over round 1: %+.1f %%\n", 100 * worst);
    if (!ok)
        std::printf("FAILED: a command did not do all of its work\n");
    return ok ? 0 : 1;
}
