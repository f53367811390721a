// The small commands of the main window's menu: IP check, printing of the
// message body, the manual, about and exit.
#include "app/mainwindow.h"

#include "app/helptexts.h"
#include "app/helpwindow.h"
#include "app/localip.h"
#include "app/printlines.h"
#include "platform/application.h"
#include "platform/prompts.h"

#include <QApplication>

void MainWindow::onCheckIp()
{
    Application::prompts().message(QStringLiteral("IP: ") + GetLocalIPAddress());
}

void MainWindow::onPrintMessage()
{
    PrintLines(bodyLines());
}

void MainWindow::onShowHelp()
{
    // Made at the first use and kept, as the main window's own window.
    auto* help = findChild<HelpWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!help)
        help = new HelpWindow(this);
    // F1 from another window: the part about that window.
    help->showPage(HelpWindow::pageAbout(QApplication::activeWindow()));
}

void MainWindow::onShowAbout()
{
    Application::prompts().information(aboutText());
}

void MainWindow::onExit()
{
    if (Application::prompts().question(QStringLiteral("Are you sure you want to Exit now?")))
        close();
}
