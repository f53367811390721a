#include "app/mailerwindows.h"
#include "app/mainwindow.h"
#include "platform/application.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(Application::title());
    QApplication::setQuitOnLastWindowClosed(false);
    MailerWindows windows;
    QObject::connect(windows.main.get(), &TDozoRodForm::closed, &qapp, &QApplication::quit,
                     Qt::QueuedConnection);
    windows.main->show();
    return QApplication::exec();
}
