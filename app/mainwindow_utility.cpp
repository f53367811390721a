// The small commands of the main window's menu: IP check, printing of the
// message body, help, about and exit.
#include "app/mainwindow.h"

#include "app/helptexts.h"
#include "app/localip.h"
#include "app/printlines.h"
#include "platform/application.h"
#include "platform/prompts.h"

void TDozoRodForm::IPchk1Click()
{
    Application::prompts().message(QStringLiteral("IP: ") + GetLocalIPAddress());
}

void TDozoRodForm::Print1Click()
{
    PrintLines(BodyLines());
}

void TDozoRodForm::Help1Click()
{
    Application::prompts().message(helpText());
}

void TDozoRodForm::About()
{
    Application::prompts().information(aboutText());
}

void TDozoRodForm::Exit1Click()
{
    if (Application::prompts().question(QStringLiteral("Are you sure you want to Exit now?")))
        close();
}
