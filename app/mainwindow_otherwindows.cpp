// How the main window shows the composer and the list manager.
#include "app/mainwindow.h"

#include "composer/composerwindow.h"
#include "listmanager/listmanagerwindow.h"
#include "platform/guard.h"
#include "platform/widgets/buttons.h"

#include <QToolButton>

void MainWindow::setOtherWindows(ComposerWindow* composer, ListManagerWindow* listManager)
{
    composerWindow = composer;
    listManagerWindow = listManager;
    connect(composerButton, &QToolButton::clicked, this, guarded([this] { onShowComposer(); }));
    connect(listManagerButton, &QToolButton::clicked, this, guarded([this] { onShowListManager(); }));
}

void MainWindow::onShowComposer()
{
    bringToFront(*composerWindow);
}

void MainWindow::onShowListManager()
{
    bringToFront(*listManagerWindow);
}
