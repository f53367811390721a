#include "app/endrequests.h"
#include "app/mailerwindows.h"
#include "app/mainwindow.h"
#include "platform/application.h"
#include "platform/guard.h"
#include "platform/heap.h"
#include "platform/widgets/qtprompts.h"
#include "transport/eventerrors.h"

#include <QApplication>
#include <QFileInfo>

int main(int argc, char* argv[])
{
    heap::keepLargeBlocksOutOfTheHeap();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(Application::title());
    // Desktops match the window to its menu entry by this name.
    QGuiApplication::setDesktopFileName(QStringLiteral("skyvane-mailer"));
    QApplication::setQuitOnLastWindowClosed(false);
    // Boxes and dialogs on the screen, the error report among them.
    QtPrompts realPrompts;
    Application::setDefaultPrompts(&realPrompts);
    // An error in a handler of the SMTP client's events reaches the same report.
    smtp::setEventErrorReporter([](const std::exception& e) { Application::reportError(e); });
    MailerWindows windows;
    QObject::connect(windows.main.get(), &MainWindow::closed, &qapp, &QApplication::quit, Qt::QueuedConnection);
    const auto endRequests = closeOnEndRequests(*windows.main);
    windows.main->show();
    // Files named on the command line open as if chosen from the recent files.
    for (const QString& fileName : QApplication::arguments().mid(1))
        if (!Application::terminating())
            runGuarded([&] { windows.main->openFile(QFileInfo(fileName).absoluteFilePath()); });
    // A close before the event loop began (a signal while a box of the
    // start was open) has ended every loop already: the program ends here.
    return Application::terminating() ? 0 : QApplication::exec();
}
