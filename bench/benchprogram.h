#pragma once

#include "bench/xprogram.h"
#include "platform/application.h"
#include "platform/heap.h"
#include "platform/scriptedprompts.h"
#include "platform/widgets/qtprompts.h"

#include <QApplication>
#include <QTemporaryDir>
#include <memory>

// The program as the window benchmarks run it: on the offscreen platform
// unless another is set, with its files (settings, log, working message) in
// a fresh temporary folder, and every dialog answered by a script. With
// SKYVANE_BENCH_DIALOGS=shown (bench/run --x) the dialogs are the program's
// own, shown on the screen and answered there (ShownDialogs).
class BenchProgram {
public:
    BenchProgram(int& argc, char** argv) : m_app(argc, argv)
    {
        Application::setExecutablePath(filePath(QStringLiteral("skyvane-mailer")));
        if (qgetenv("SKYVANE_BENCH_DIALOGS") == "shown") {
            // As the program's main sets itself up.
            QApplication::setApplicationName(Application::title());
            Application::setDefaultPrompts(&m_shownPrompts);
            m_shown = std::make_unique<ShownDialogs>();
        } else {
            Application::setPrompts(&prompts);
        }
    }
    ~BenchProgram()
    {
        Application::setPrompts(nullptr);
        Application::setDefaultPrompts(nullptr);
    }
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;

    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    // How the dialogs are answered, for the figures.
    const char* dialogs() const { return m_shown ? "dialogs shown and answered" : "dialogs scripted"; }
    // Dialogs (file dialogs and boxes) answered so far.
    qsizetype dialogsAnswered() const
    {
        return m_shown ? m_shown->fileDialogsCancelled + m_shown->boxesAnswered : prompts.asked.size();
    }
    // How long the dialogs stood on the screen so far, the user's part of a
    // command; none when they are scripted.
    double secondsOnScreen() const { return m_shown ? m_shown->secondsOnScreen() : 0; }
    // What a command's memory peak is taken above: the program before the
    // command (resident size before, dialogsAnswered() answeredBefore), or,
    // when the command showed a dialog, as it stood at the answer (the
    // dialog's own memory is the user's part).
    qint64 peakBase(qint64 before, qsizetype answeredBefore) const
    {
        return m_shown && dialogsAnswered() > answeredBefore ? m_shown->residentAtAnswer() : before;
    }

    ScriptedPrompts prompts; // a dialog without an answer is cancelled

private:
    struct OffscreenByDefault {
        OffscreenByDefault()
        {
            heap::keepLargeBlocksOutOfTheHeap(); // as the program's main does
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    } m_platform; // before the application, which reads it, and allocates
    QApplication m_app;
    QTemporaryDir m_dir;
    QtPrompts m_shownPrompts;
    std::unique_ptr<ShownDialogs> m_shown;
};
