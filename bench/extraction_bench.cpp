// The Extract command through the main window (offscreen, the dialog
// cancelled, the edit naming the mailbox; with bench/run --x on an X display,
// the file dialog shown and cancelled) on a generated mailbox, timed next
// to what a user could do instead in a shell and to `cat`, on the same
// page-cached file in the same run. Prints the best and worst wall time of
// three runs of each, and the command's peak memory.
//
// Usage: extraction_bench [messages, default 200000] [--fourth-without-subject]
//   --fourth-without-subject: every fourth message has no Subject line, and
//   the Extract shows "Subject not found" for each.
// With SKYVANE_BENCH_STAY=SECONDS the program stays that long after the
// last Extract, its event loop turning, so that an assistive tool can
// finish with it (bench/orca.sh); each Extract's end is printed as a wall
// clock time.
#include "app/formnames.h"
#include "app/mailerwindows.h"
#include "app/mainwindow.h"
#include "bench/benchprogram.h"
#include "bench/mailboxgen.h"
#include "bench/procstatus.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

constexpr int Runs = 3;

struct Times {
    double best = 1e300;
    double worst = 0;
    void add(double seconds)
    {
        best = std::min(best, seconds);
        worst = std::max(worst, seconds);
    }
};

template <class F> double seconds(F&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e9;
}

// A shell command line, run Runs times; false when it failed.
bool shell(const QString& command, Times& times)
{
    for (int i = 0; i < Runs; ++i) {
        QProcess sh;
        sh.setStandardOutputFile(QProcess::nullDevice());
        times.add(seconds([&] {
            sh.start(QStringLiteral("sh"), {QStringLiteral("-c"), command});
            sh.waitForFinished(-1);
        }));
        if (sh.exitStatus() != QProcess::NormalExit || sh.exitCode() != 0)
            return false;
    }
    return true;
}

QString quoted(const QString& path)
{
    return QLatin1Char('\'') + path + QLatin1Char('\'');
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    const int messages = argc > 1 ? std::atoi(argv[1]) : 200000;
    const std::optional<MailboxSubjects> subjects = argc > 2 ? mailboxSubjectsOption(argv[2]) : MailboxSubjects::Every;
    if (messages <= 0 || argc > 3 || !subjects) {
        std::fprintf(stderr, "usage: extraction_bench [messages] [--fourth-without-subject]\n");
        return 2;
    }

    const QString file = program.filePath(QStringLiteral("bench.mbx"));
    writeBenchmarkMailbox(QFile::encodeName(file).toStdString(), messages, *subjects);
    Times cat, pipeline, extract;
    const bool shellOk = shell(QStringLiteral("cat %1 > /dev/null").arg(quoted(file)), cat) // also fills the cache
        && shell(QStringLiteral("grep -a '^Subject: SUBSCRIBE' %1 | awk '{print $NF}' | sort -u").arg(quoted(file)),
                 pipeline);

    MailerWindows windows;
    MainWindow& form = *windows.main;
    form.show();
    QApplication::processEvents();
    formControl<QLineEdit>(form, "mailboxEdit")->setText(file);

    // Each run's peak above the program as the run found it: the display
    // area keeps the lines of the runs before.
    qint64 peak = 0;
    for (int i = 0; i < Runs; ++i) {
        const qint64 before = statusField("VmRSS:");
        resetPeak();
        const qsizetype answered = program.dialogsAnswered();
        const double onScreen = program.secondsOnScreen();
        const double total = seconds([&] {
            formControl<QToolButton>(form, "extractButton")->click();
            QApplication::processEvents(); // the display area and the label are painted
        });
        extract.add(total - (program.secondsOnScreen() - onScreen));
        std::printf("Extract %d ended at %.3f\n", i + 1, double(QDateTime::currentMSecsSinceEpoch()) / 1000);
        std::fflush(stdout);
        peak = std::max(peak, statusField("VmHWM:") - program.peakBase(before, answered));
    }
    const qint64 list = form.addresses().count();
    if (const int stay = qEnvironmentVariableIntValue("SKYVANE_BENCH_STAY"); stay > 0) {
        QElapsedTimer stayed;
        stayed.start();
        while (stayed.elapsed() < stay * 1000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }

    std::printf("mailbox: %d messages%s, %.1f MB; %s platform, %s\n", messages,
                *subjects == MailboxSubjects::FourthMissing ? ", every fourth without Subject" : "",
                mb(QFile(file).size()), qPrintable(QApplication::platformName()), program.dialogs());
    std::printf(
        "Extract (onExtractSubscribers): %.3f-%.3f s, peak %.1f MB above the program before it, %lld addresses\n",
        extract.best, extract.worst, mb(peak), (long long)list);
    std::printf("grep | awk | sort -u:            %.3f-%.3f s\n", pipeline.best, pipeline.worst);
    std::printf("cat > /dev/null:                 %.3f-%.3f s\n", cat.best, cat.worst);
    std::printf("Extract / pipeline (best):       %.1fx\n", extract.best / pipeline.best);
    const bool ok = shellOk && program.dialogsAnswered() == Runs && list == benchmarkMailboxAddresses(messages);
    if (!ok)
        std::printf("FAILED: a command did not run through, or the list is not the mailbox's addresses\n");
    return ok ? 0 : 1;
}
