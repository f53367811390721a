// The program's four windows and their creation.
#include "mailerwindows.h"

#include "app/mainwindow.h"
#include "app/setupwindow.h"
#include "composer/composerwindow.h"
#include "listmanager/listmanagerwindow.h"
#include "platform/guard.h"

MailerWindows::MailerWindows()
    : main(std::make_unique<MainWindow>()),
      setup(std::make_unique<SetupWindow>()),
      composer(std::make_unique<ComposerWindow>()),
      listManager(std::make_unique<ListManagerWindow>())
{
    MainWindow& window = *main;
    window.setSetupWindow(setup.get());
    window.setOtherWindows(composer.get(), listManager.get());
    // The list manager reads the mailbox the main window's edit names.
    listManager->setUnsubscribeRequests([&window] { return window.takeUnsubscribeRequests(); });
    // Its Preview shows the selected address's message as the main window makes it.
    QObject::connect(listManager.get(), &ListManagerWindow::previewRequested, &window,
                     [&window](const QString& address) { runGuarded([&] { window.previewAddress(address); }); });
}

MailerWindows::~MailerWindows() = default;
