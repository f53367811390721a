#pragma once

#include "platform/application.h"
#include "platform/scriptedprompts.h"

#include <QApplication>
#include <QTemporaryDir>

// The program as the window benchmarks run it: on the offscreen platform
// unless another is set, with its files (settings, log, working message) in
// a fresh temporary folder, and every dialog answered by a script.
class BenchProgram {
public:
    BenchProgram(int& argc, char** argv) : m_app(argc, argv)
    {
        Application::setExecutablePath(filePath(QStringLiteral("skyvane-mailer")));
        Application::setPrompts(&prompts);
    }
    ~BenchProgram() { Application::setPrompts(nullptr); }
    BenchProgram(const BenchProgram&) = delete;
    BenchProgram& operator=(const BenchProgram&) = delete;

    QString filePath(const QString& name) const { return m_dir.filePath(name); }

    ScriptedPrompts prompts; // a dialog without an answer is cancelled

private:
    struct OffscreenByDefault {
        OffscreenByDefault()
        {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
        }
    } m_platform; // before the application, which reads it
    QApplication m_app;
    QTemporaryDir m_dir;
};
