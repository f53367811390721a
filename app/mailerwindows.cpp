// The program's four windows and their creation.
#include "mailerwindows.h"

#include "app/mainwindow.h"
#include "app/setupwindow.h"
#include "composer/composerwindow.h"
#include "listmanager/listmanagerwindow.h"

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
}

MailerWindows::~MailerWindows() = default;
