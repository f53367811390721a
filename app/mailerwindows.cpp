#include "mailerwindows.h"

#include "app/mainwindow.h"
#include "app/secondarywindows.h"
#include "app/setupwindow.h"
#include "composer/composerwindow.h"
#include "listmanager/listmanagerwindow.h"

MailerWindows::MailerWindows()
    : main(std::make_unique<MainWindow>()),
      setup(std::make_unique<SetupWindow>()),
      composer(createMessageComposer(*main)),
      listManager(createListManager(*main))
{
    main->setSetupWindow(setup.get());
}

MailerWindows::~MailerWindows() = default;
