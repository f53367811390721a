// Loads and saves an address file of a million addresses through the main
// window's Load and Save commands, offscreen (with bench/run --x on an X
// display, the file dialog shown and cancelled), and sorts the same file with
// `sort -u` for comparison. Prints wall time and peak memory of each.
// With --csv the file is a list with columns (five of them), and the peer is
// Miller reading it: `mlr --icsv --ocsv cut -f email FILE > /dev/null`.
//
// Usage: addressfile_bench [--csv] [addresses, default 1000000]
#include "app/controls.h"
#include "app/displayarea.h"
#include "app/formnames.h"
#include "app/mailerwindows.h"
#include "app/mainwindow.h"
#include "bench/benchinputs.h"
#include "bench/benchprogram.h"
#include "bench/procstatus.h"
#include "platform/prompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <cstdio>
#include <string>

namespace {

struct Figure {
    double seconds;
    qint64 peakAboveIdle;
};

// The time without the user's part, the dialog on the screen.
template <class F> Figure measure(const BenchProgram& program, qint64 idle, F&& work)
{
    resetPeak();
    const qsizetype answered = program.dialogsAnswered();
    const double onScreen = program.secondsOnScreen();
    QElapsedTimer timer;
    timer.start();
    work();
    QApplication::processEvents(); // the display area is painted
    const double seconds = double(timer.nsecsElapsed()) / 1e9 - (program.secondsOnScreen() - onScreen);
    return {seconds, statusField("VmHWM:") - program.peakBase(idle, answered)};
}

} // namespace

int main(int argc, char** argv)
{
    BenchProgram program(argc, argv);
    const bool csv = argc > 1 && std::string(argv[1]) == "--csv";
    const int count = argc > 1 + csv ? std::atoi(argv[1 + csv]) : 1000000;

    const QString ext = csv ? QStringLiteral(".csv") : QStringLiteral(".ema");
    const QString in = program.filePath(QStringLiteral("in") + ext);
    const QString out = program.filePath(QStringLiteral("out") + ext);
    {
        const QByteArray text = csv ? benchmarkCsvList(count) : benchmarkAddressFile(count);
        QFile f(in);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            return 1;
    }
    const qint64 fileSize = QFile(in).size();

    MailerWindows windows;
    MainWindow& form = *windows.main;
    form.show();
    QApplication::processEvents();

    formControl<DoubleClickEdit>(form, "addressFileEdit")->setText(in);
    const qint64 idle = statusField("VmRSS:");
    const Figure load = measure(program, idle, [&] { formControl<QToolButton>(form, "loadAddressesButton")->click(); });
    // The time counts until the user sees the Load's end: its count line in the widget.
    const bool loadShown = formControl<DisplayArea>(form, "displayArea")->document()->lastBlock().text()
        == QString::number(count) + QStringLiteral(" EMails loaded");
    const qint64 loaded = statusField("VmRSS:");
    formControl<DoubleClickEdit>(form, "addressFileEdit")->setText(out);
    const Figure save = measure(program, loaded,
                                [&] { formControl<QToolButton>(form, "saveAddressesButton")->click(); });

    QElapsedTimer timer;
    timer.start();
    QProcess peer;
    if (csv) {
        peer.setStandardOutputFile(QProcess::nullDevice());
        peer.start(QStringLiteral("mlr"),
                   {QStringLiteral("--icsv"), QStringLiteral("--ocsv"), QStringLiteral("cut"), QStringLiteral("-f"),
                    QStringLiteral("email"), in});
    } else {
        peer.setStandardOutputFile(program.filePath(QStringLiteral("sorted.ema")));
        peer.start(QStringLiteral("sort"), {QStringLiteral("-u"), in});
    }
    peer.waitForFinished(-1);
    const double peerSeconds = double(timer.nsecsElapsed()) / 1e9;

    const bool ok = program.dialogsAnswered() == 1 && form.addresses().count() == count && loadShown
        && QFile(out).size() == fileSize && peer.exitStatus() == QProcess::NormalExit && peer.exitCode() == 0;
    std::printf("%s: %d %s, %.1f MB; %s platform, %s\n", csv ? "list with columns" : "address file", count,
                csv ? "rows" : "addresses", mb(fileSize), qPrintable(QApplication::platformName()), program.dialogs());
    std::printf("Load (onLoadAddressFile): %.3f s, peak %.1f MB above the idle program (%.2fx the file)\n",
                load.seconds, mb(load.peakAboveIdle), double(load.peakAboveIdle) / double(fileSize));
    std::printf("Save (onSaveAddressFile):   %.3f s, peak %.1f MB above the loaded program\n", save.seconds,
                mb(save.peakAboveIdle));
    if (csv)
        std::printf("mlr --icsv --ocsv cut -f email:  %.3f s (%.1fx the Load's time)\n", peerSeconds,
                    peerSeconds / load.seconds);
    else
        std::printf("sort -u of the same file:       %.3f s (LANG=%s, LC_ALL=%s)\n", peerSeconds,
                    qgetenv("LANG").constData(), qgetenv("LC_ALL").constData());
    if (!ok)
        std::printf("FAILED: the commands did not load, show and save the whole file\n");
    return ok ? 0 : 1;
}
