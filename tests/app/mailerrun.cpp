/*
 * Ties the program's global path and terminating flag to one run in a temporary folder, and resets
 * both when the run ends.
 */
#include "mailerrun.h"

#include "app/mainwindow.h"
#include "platform/application.h"

#include <QApplication>

MailerRun::MailerRun()
{
    Application::setExecutablePath(dir.path(QStringLiteral("skyvane-mailer")));
    Application::setTerminating(false);
}

MailerRun::~MailerRun()
{
    // The windows go first, while the program path still names this run's folder.
    windows.reset();
    Application::setExecutablePath(QString());
    Application::setTerminating(false);
}

void MailerRun::create()
{
    windows = std::make_unique<MailerWindows>();
}

void MailerRun::start()
{
    if (!windows)
        create();
    windows->main->show();
    QApplication::processEvents();
}

void MailerRun::stop()
{
    windows->main->close();
    windows.reset();
}

QString MailerRun::programFile(const QString& ext) const
{
    return dir.path(QStringLiteral("skyvane-mailer.") + ext);
}
