#include "application.h"

#include "error.h"
#include "keyring.h"
#include "loggedprompts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>

namespace {

bool g_terminating = false;
Prompts* g_prompts = nullptr;
Prompts* g_defaultPrompts = nullptr;
SecretStore* g_secrets = nullptr;
QString g_executablePath;

} // namespace

QString Application::title()
{
    return QStringLiteral("SkyvaneMailer");
}

bool Application::terminating()
{
    return g_terminating;
}

void Application::setTerminating(bool on)
{
    g_terminating = on;
}

void Application::processMessages()
{
    // Handlers run inside this call, so what the caller holds may have changed when it returns.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

bool Application::waitFor(const std::function<bool()>& done, int ms)
{
    const QDeadlineTimer deadline(ms);
    QTimer wakeUp; // ends the wait for events at the deadline
    wakeUp.setSingleShot(true);
    wakeUp.setTimerType(Qt::PreciseTimer);
    while (!done()) {
        if (terminating() || deadline.hasExpired())
            return false;
        if (!wakeUp.isActive())
            wakeUp.start(int(std::max<qint64>(1, deadline.remainingTime())));
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}

Prompts& Application::prompts()
{
    static LoggedPrompts logged;
    if (g_prompts)
        return *g_prompts;
    return g_defaultPrompts ? *g_defaultPrompts : logged;
}

void Application::setPrompts(Prompts* prompts)
{
    g_prompts = prompts;
}

void Application::setDefaultPrompts(Prompts* prompts)
{
    g_defaultPrompts = prompts;
}

SecretStore& Application::secrets()
{
    static SystemKeyring keyring;
    return g_secrets ? *g_secrets : keyring;
}

void Application::setSecrets(SecretStore* store)
{
    g_secrets = store;
}

void Application::reportError(const std::exception& error)
{
    // AppError stores its text as UTF-8, so decoding it as UTF-8 here gives back the same
    // characters.
    prompts().error(QString::fromUtf8(error.what()));
}

QString Application::executablePath()
{
    return g_executablePath.isEmpty() ? QCoreApplication::applicationFilePath() : g_executablePath;
}

void Application::setExecutablePath(const QString& path)
{
    g_executablePath = path;
}

QString Application::programFolder()
{
    return QFileInfo(executablePath()).absolutePath();
}

// The folders of an installed copy: root may write them, but the program's
// files do not belong there.
static bool isSystemFolder(const QString& folder)
{
    return folder.startsWith(QLatin1String("/usr/")) || folder == QLatin1String("/bin")
        || folder == QLatin1String("/sbin");
}

QString Application::dataFolder()
{
    QString folder = programFolder();
    if (QFileInfo(folder).isWritable() && !isSystemFolder(folder))
        return folder;
    QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(config);
    return config;
}

QString Application::derivedFileName(const QString& ext)
{
    const QString name = QFileInfo(executablePath()).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // With "ini", "mailer.bin" becomes "mailer.ini"; ".mailer" has its dot at 0, counts as having
    // no extension and becomes ".mailer.ini".
    const QString base = dot > 0 ? name.left(dot) : name;
    return dataFolder() + QLatin1Char('/') + base + QLatin1Char('.') + ext;
}
