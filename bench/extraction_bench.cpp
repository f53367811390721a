// The Extract command through the main window, on a generated mailbox.
//   bench_extraction generate FILE MESSAGES   writes the mailbox
//   bench_extraction extract FILE             runs the command once, prints
//                                             its wall time and peak memory
#include "app/mainwindow.h"
#include "bench/mailboxgen.h"
#include "platform/application.h"
#include "platform/scriptedprompts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0)
            return std::stol(line.substr(key.size()));
    return -1;
}

// Starts a new peak: the kernel resets VmHWM to the current RSS.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

int extract(int argc, char** argv, const char* file)
{
    QApplication app(argc, argv);
    QTemporaryDir home; // settings, log and recent files of this run
    Application::setExecutablePath(home.filePath(QStringLiteral("skyvane-mailer")));
    ScriptedPrompts prompts; // the dialog is cancelled: the edit names the file
    Application::setPrompts(&prompts);

    TDozoRodForm form;
    form.show();
    QApplication::processEvents();
    form.MbxFileEdit97->setText(QFile::decodeName(file));

    const long before = statusKb("VmRSS");
    resetPeak();
    QElapsedTimer timer;
    timer.start();
    form.ToolbarButton972->click();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const long peak = statusKb("VmHWM");

    if (!prompts.asked.isEmpty() && prompts.asked.last().kind != ScriptedPrompts::Kind::OpenFile) {
        std::fprintf(stderr, "the command asked: %s\n", qPrintable(prompts.asked.last().text));
        return 1;
    }
    std::printf("extract: %.3f s, peak memory +%.1f MB over the idle window (%.1f MB), %lld addresses\n", seconds,
                double(peak - before) / 1024, double(before) / 1024, (long long)form.AddressList.count());
    Application::setPrompts(nullptr);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && !std::strcmp(argv[1], "generate")) {
        writeBenchmarkMailbox(argv[2], std::atoi(argv[3]));
        return 0;
    }
    if (argc == 3 && !std::strcmp(argv[1], "extract"))
        return extract(argc, argv, argv[2]);
    std::fprintf(stderr, "usage: bench_extraction generate FILE MESSAGES | extract FILE\n");
    return 2;
}
