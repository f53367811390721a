#include "mailerwindows.h"

#include "app/mainwindow.h"
#include "app/secondarywindows.h"
#include "app/setupwindow.h"
#include "composer/messagecomposerform.h"
#include "listmanager/listmanagerform.h"

MailerWindows::MailerWindows()
    : main(std::make_unique<TDozoRodForm>()),
      setup(std::make_unique<TSetupFrom>()),
      composer(createMessageComposer(*main)),
      listManager(createListManager(*main))
{
    main->setSetupWindow(setup.get());
}

MailerWindows::~MailerWindows() = default;
