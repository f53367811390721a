// The program's four windows: their creation and how the main window shows
// the composer and the list manager.
#include "mailerwindows.h"

#include "app/mainwindow.h"
#include "app/setupwindow.h"
#include "composer/composerwindow.h"
#include "listmanager/listmanagerwindow.h"
#include "platform/guard.h"
#include "platform/widgets/buttons.h"

#include <QLineEdit>
#include <QToolButton>

MailerWindows::MailerWindows()
    : main(std::make_unique<MainWindow>()),
      setup(std::make_unique<SetupWindow>()),
      composer(std::make_unique<ComposerWindow>()),
      listManager(std::make_unique<ListManagerWindow>())
{
    MainWindow& window = *main;
    window.setSetupWindow(setup.get());
    window.composerWindow = composer.get();
    window.listManagerWindow = listManager.get();
    // The list manager reads the mailbox the main window's edit names.
    listManager->unsubscribeRequests = [&window] { return window.takeUnsubscribeRequests(); };
    // Test's sender check looks at the From address of the message.
    setup->senderAddress = [&window] { return window.fromEdit->text(); };
    QObject::connect(window.composerButton, &QToolButton::clicked, &window,
                     guarded([&window] { window.onShowComposer(); }));
    QObject::connect(window.listManagerButton, &QToolButton::clicked, &window,
                     guarded([&window] { window.onShowListManager(); }));
}

MailerWindows::~MailerWindows() = default;

void MainWindow::onShowComposer()
{
    bringToFront(*composerWindow);
}

void MainWindow::onShowListManager()
{
    bringToFront(*listManagerWindow);
}
