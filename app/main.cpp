#include "platform/application.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(Application::title());
    QApplication::setApplicationDisplayName(Application::title());
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Skyvane Bulk Message Mailer V 1.01"));
    window.show();
    return QApplication::exec();
}
