// The main window and the program's other windows: the setup window it
// fills and saves, the composer and the list manager it shows.
#include "app/mainwindow.h"

#include "app/setupwindow.h"
#include "composer/composerwindow.h"
#include "listmanager/listmanagerwindow.h"
#include "platform/guard.h"
#include "platform/widgets/buttons.h"

#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

void MainWindow::setSetupWindow(SetupWindow* setup)
{
    setupWindow = setup;
    setup->setSenderAddress([this] { return fromEdit->text(); });
}

void MainWindow::setOtherWindows(ComposerWindow* composer, ListManagerWindow* listManager)
{
    composerWindow = composer;
    listManagerWindow = listManager;
    connect(composerButton, &QToolButton::clicked, this, guarded([this] { onShowComposer(); }));
    connect(listManagerButton, &QToolButton::clicked, this, guarded([this] { onShowListManager(); }));
    // The composer's Markdown preview is there for Markdown messages.
    const auto tellComposer = [this] {
        composerWindow->setMarkdownMessages(messageFormat() == MessageFormat::Markdown);
    };
    connect(formatBox, &QComboBox::currentIndexChanged, this, guarded(tellComposer));
    tellComposer();
}

void MainWindow::onShowComposer()
{
    bringToFront(*composerWindow);
}

void MainWindow::onShowListManager()
{
    bringToFront(*listManagerWindow);
}
