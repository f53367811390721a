// A whole send run through the main window ("Send Emails", offscreen; with
// bench/run --x on an X display, its question shown and answered) over
// N recipients to Postfix's smtp-sink on 127.0.0.1 with a 1 KB message:
// messages per second, CPU time per message and peak memory, also over N/10
// recipients to show the memory does not grow with the list. In the same
// run, smtp_bench (beside this program) sends the same N messages with the
// synchronous client alone and with smtp-source, and the window's rate is
// set against the client's. The journal's and the report's writes for N
// recipients are timed alone and set against the run's time, which holds them.
//
// Usage: sendrun_bench [recipients, default 10000] [port]
// With a port, the run goes to the server listening there on 127.0.0.1
// instead (bench/relay.sh gives a private Postfix relay), without the
// comparison.
#include "app/formnames.h"
#include "app/mailerwindows.h"
#include "app/mainwindow.h"
#include "app/setupwindow.h"
#include "bench/benchinputs.h"
#include "bench/benchprogram.h"
#include "bench/procstatus.h"
#include "bench/smtpsink.h"
#include "lists/addresslist.h"
#include "mailing/sendjournal.h"
#include "mailing/sendreport.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QToolButton>
#include <cstdio>

namespace {

const QString kHost = QStringLiteral("127.0.0.1");
const QString kFrom = QStringLiteral("sender@example.com");
struct Figure {
    int messages = 0;
    double seconds = 0;
    double cpuSeconds = 0;
    qint64 peakAboveIdle = 0;
};

// work() returns the number of messages sent. The time is without the
// user's part, the dialogs on the screen.
template <class F>
Figure measure(const BenchProgram& program, F&& work)
{
    const double onScreen = program.secondsOnScreen();
    const qint64 idle = statusField("VmRSS:");
    resetPeak();
    const double cpu = cpuSeconds();
    QElapsedTimer timer;
    timer.start();
    Figure f;
    f.messages = work();
    f.seconds = double(timer.nsecsElapsed()) / 1e9 - (program.secondsOnScreen() - onScreen);
    f.cpuSeconds = cpuSeconds() - cpu;
    f.peakAboveIdle = statusField("VmHWM:") - idle;
    return f;
}

void print(const char* what, const Figure& f)
{
    std::printf("%-36s %6d messages  %7.0f messages/s  %6.1f us CPU/message", what, f.messages,
                f.messages / f.seconds, f.cpuSeconds / f.messages * 1e6);
    std::printf("  peak %5.1f MB above idle\n", mb(f.peakAboveIdle));
}

int sendThroughWindow(MainWindow& form, ScriptedPrompts& prompts, const QStringList& list)
{
    form.addresses().clear();
    for (const QString& a : list)
        form.addresses().append(a.toLatin1());
    prompts.answers = {true}; // "Are you connected to the Internet now?"
    formControl<QToolButton>(form, "sendButton")->click();
    const QString label = formControl<QLabel>(form, "statusLabel")->text(); // sent/failed/list size
    return label.section(QLatin1Char('/'), 0, 0).toInt();
}

// What the journal and the report do for each recipient of a run, alone:
// the mark before "." and the outcome, each flushed to disk, and the row.
double bookkeepingSeconds(const QStringList& list)
{
    const QString path = Application::dataFolder() + QStringLiteral("/bookkeeping.journal");
    SendJournal journal;
    SendReport report;
    QElapsedTimer timer;
    timer.start();
    QFile::remove(path);
    journal.open(path);
    report.create(SendReport::baseFor(QStringLiteral("bookkeeping")), QDateTime::currentDateTime(),
                  [](const QString&) {});
    for (const QString& address : list) {
        journal.markSending(address);
        journal.record(address, SendOutcome::Sent);
        report.row(address, {SendOutcome::Sent, 250, QStringLiteral("2.0.0 Ok: queued as 4ABCDEF123")});
    }
    journal.complete();
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    ScriptedPrompts& prompts = program.prompts;

    const quint16 relayPort = argc > 2 ? quint16(std::atoi(argv[2])) : 0;
    Sink sink; // takes every message and keeps none
    if (relayPort == 0 && !sink.start()) {
        std::printf("FAILED: smtp-sink did not start\n");
        return 1;
    }
    const quint16 port = relayPort != 0 ? relayPort : sink.port;

    MailerWindows windows;
    MainWindow& form = *windows.main;
    form.show();
    QApplication::processEvents();
    formControl<QLineEdit>(*form.setup(), "hostEdit")->setText(kHost);
    formControl<QLineEdit>(*form.setup(), "portEdit")->setText(QString::number(port));
    formControl<QLineEdit>(form, "fromEdit")->setText(kFrom);
    formControl<QLineEdit>(form, "signOnEdit")->setText(QStringLiteral("bench"));
    formControl<QLineEdit>(form, "subjectEdit")->setText(kBenchmarkSubject);
    formControl<QPlainTextEdit>(form, "messageBody")->setPlainText(benchmarkBodyLines().join(QLatin1Char('\n')));
    if (form.bodyLines() != benchmarkBodyLines()) {
        std::printf("FAILED: the memo wraps the benchmark's lines\n");
        return 1;
    }

    const QStringList all = benchmarkRecipients(count);
    const QStringList tenth = all.mid(0, count / 10);
    // Each run sends a message of its own: a second run of the same message
    // would ask before any second copy.
    QLineEdit* subject = formControl<QLineEdit>(form, "subjectEdit");
    subject->setText(kBenchmarkSubject + QStringLiteral(" (a tenth)"));
    const Figure small = measure(program, [&] { return sendThroughWindow(form, prompts, tenth); });
    subject->setText(kBenchmarkSubject);
    const Figure window = measure(program, [&] { return sendThroughWindow(form, prompts, all); });

    std::printf("%d recipients, 1 KB message, %s on 127.0.0.1, one session; %s platform, %s\n", count,
                relayPort != 0 ? "the server" : "smtp-sink", qPrintable(QApplication::platformName()),
                program.dialogs());
    print("send run through the main window", window);
    print("  the same over a tenth of the list", small);
    if (relayPort == 0) {
        const double bookkeeping = bookkeepingSeconds(all);
        std::printf("journal and report alone: %.3f s for %d recipients, %.1f %% of the run's time\n", bookkeeping,
                    count, 100.0 * bookkeeping / window.seconds);
    } else {
        std::printf("program peak resident memory during the full run: %.1f MB\n", mb(statusField("VmHWM:")));
        const bool ok = window.messages == count && small.messages == tenth.size();
        if (!ok)
            std::printf("FAILED: not every message was sent\n");
        return ok ? 0 : 1;
    }

    // The client alone and smtp-source, from the transport's benchmark.
    QProcess transport;
    transport.start(QCoreApplication::applicationDirPath() + QStringLiteral("/smtp_bench"), {QString::number(count)});
    transport.waitForFinished(-1);
    const QString report = QString::fromLocal8Bit(transport.readAllStandardOutput());
    std::printf("smtp_bench %d:\n%s", count, qPrintable(report));
    const QString clientLine = report.section(QStringLiteral("TSyncSmtpCli::SendMailSync:"), 1).section('\n', 0, 0);
    const double clientRate = clientLine.simplified().section(' ', 0, 0).toDouble();
    if (clientRate > 0)
        std::printf("the window's run reaches %.0f %% of the client alone's rate\n",
                    100.0 * (window.messages / window.seconds) / clientRate);
    const bool ok = window.messages == count && program.dialogsAnswered() == 2 && small.messages == tenth.size() && transport.exitCode() == 0;
    if (!ok)
        std::printf("FAILED: not every message was sent\n");
    return ok ? 0 : 1;
}
