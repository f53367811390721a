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
// With --fields, pairs of runs over one CSV list loaded by the window's Load
// (email, first name, last name, city, id), each message with a file of
// 1 KB from the window's attachment list (dropped on it): one run with four
// merge fields in the subject and the body and the file named per
// recipient ({{id}}.txt typed over the dropped name), one with the same text
// without fields and one file for everybody. Prints each pair's rates and
// the median ratio with fields / without.
//
// Usage: sendrun_bench [recipients, default 10000] [port]
//        sendrun_bench --fields [recipients, default 10000] [pairs, default 5]
// With a port, the run goes to the server listening there on 127.0.0.1
// instead (bench/relay.sh gives a private Postfix relay), without the
// comparison.
#include "app/controls.h"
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
#include <QDir>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <vector>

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
template <class F> Figure measure(const BenchProgram& program, F&& work)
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
    std::printf("%-36s %6d messages  %7.0f messages/s  %6.1f us CPU/message", what, f.messages, f.messages / f.seconds,
                f.cpuSeconds / f.messages * 1e6);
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

// The CSV list, one file of 1 KB for each recipient ({{id}}.txt) and one
// for everybody (all.txt), in folder.
QString writeFieldsInputs(const QString& folder, int count)
{
    const QByteArray kilobyte(1024, 'x');
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
    };
    QByteArray rows = "email,first name,last name,city,id\r\n";
    for (int i = 0; i < count; ++i) {
        const QByteArray id = QByteArray::number(100000 + i);
        rows += "r" + QByteArray::number(i) + "@bench.test,Anna" + QByteArray::number(i % 97) + ",Smith,Lyon," + id
            + "\r\n";
        write(QString::fromLatin1(id) + QStringLiteral(".txt"), kilobyte);
    }
    write(QStringLiteral("all.txt"), kilobyte);
    write(QStringLiteral("list.csv"), rows);
    return folder + QStringLiteral("/list.csv");
}

// The attachment list holds the one name, dropped on it and typed over.
void attachThroughWindow(MainWindow& form, const QString& dropped, const QString& typed)
{
    auto* view = formControl<FileDropTree>(form, "attachmentView");
    for (int i = view->topLevelItemCount(); i > 0; --i) {
        view->setCurrentItem(view->topLevelItem(0));
        formControl<QPushButton>(form, "removeAttachmentButton")->click();
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(dropped)});
    const QPoint at = view->viewport()->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    if (QTreeWidgetItem* item = view->topLevelItem(0))
        item->setText(0, typed);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

int compareFields(BenchProgram& program, MainWindow& form, int count, int pairs)
{
    QTemporaryDir dir;
    formControl<DoubleClickEdit>(form, "addressFileEdit")->setText(writeFieldsInputs(dir.path(), count));
    formControl<QToolButton>(form, "loadAddressesButton")->click();
    if (form.addresses().count() != count || form.addresses().columnNames().size() != 5) {
        std::printf("FAILED: the window did not load the CSV list\n");
        return 1;
    }
    QStringList body = benchmarkBodyLines();
    const QString plainFirst = QStringLiteral("Dear Anna Smith of Lyon,");
    const QString fieldsFirst = QStringLiteral("Dear {{first name}} {{last name}} of {{city}},");
    std::printf("%d pairs of send runs through the main window over a CSV list of %d, a file of 1 KB each; %s "
                "platform, %s\n",
                pairs, count, qPrintable(QApplication::platformName()), program.dialogs());
    std::vector<double> ratios;
    for (int pair = 1; pair <= pairs; ++pair) {
        double rates[2] = {};
        for (int withFields = 1; withFields >= 0; --withFields) {
            // Each run a message of its own, so that no journal leaves anybody out.
            const QString run = QStringLiteral(" (pair %1)").arg(pair);
            formControl<QLineEdit>(form, "subjectEdit")
                ->setText(withFields ? QStringLiteral("Invoice {{id}}") + run : QStringLiteral("Invoice 100017") + run);
            body[0] = withFields ? fieldsFirst : plainFirst;
            formControl<QPlainTextEdit>(form, "messageBody")->setPlainText(body.join(QLatin1Char('\n')));
            attachThroughWindow(form, dir.filePath(QStringLiteral("all.txt")),
                                dir.filePath(withFields ? QStringLiteral("{{id}}.txt") : QStringLiteral("all.txt")));
            if (form.attachments().names().size() != 1) {
                std::printf("FAILED: the attachment list did not take the file\n");
                return 1;
            }
            const Figure f = measure(program, [&] {
                program.prompts.answers = {true};
                formControl<QToolButton>(form, "sendButton")->click();
                return formControl<QLabel>(form, "statusLabel")->text().section(QLatin1Char('/'), 0, 0).toInt();
            });
            if (f.messages != count) {
                std::printf("FAILED: %d of %d messages sent %s fields\n", f.messages, count,
                            withFields ? "with" : "without");
                return 1;
            }
            rates[withFields] = f.messages / f.seconds;
        }
        ratios.push_back(rates[1] / rates[0]);
        std::printf("pair %2d: with fields %6.0f messages/s, without %6.0f messages/s, ratio %.3f\n", pair, rates[1],
                    rates[0], ratios.back());
    }
    std::printf("ratio with fields / without: median %.3f, min %.3f, max %.3f\n", median(ratios),
                *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    const bool fields = argc > 1 && qstrcmp(argv[1], "--fields") == 0;
    if (fields) {
        --argc;
        ++argv;
    }
    const int count = argc > 1 ? std::atoi(argv[1]) : 10000;
    ScriptedPrompts& prompts = program.prompts;

    const quint16 relayPort = !fields && argc > 2 ? quint16(std::atoi(argv[2])) : 0;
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

    if (fields)
        return compareFields(program, form, count, argc > 2 ? std::atoi(argv[2]) : 5);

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
    const bool ok = window.messages == count && program.dialogsAnswered() == 2 && small.messages == tenth.size()
        && transport.exitCode() == 0;
    if (!ok)
        std::printf("FAILED: not every message was sent\n");
    return ok ? 0 : 1;
}
