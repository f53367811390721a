/*
 * Creates the two secondary windows and wires each to its button in the main window. The caller
 * owns the window, while the main window keeps a plain pointer that its click handler follows, so
 * the window must live as long as its button can be clicked.
 */
#include "app/secondarywindows.h"

#include "app/mainwindow.h"
#include "composer/composerwindow.h"
#include "listmanager/listmanagerwindow.h"
#include "platform/guard.h"

#include <QToolButton>

namespace {

// Shows a window without blocking the main window; one already shown, or
// minimised, comes to the front.
void bringUp(QWidget& window)
{
    // Clears only the minimised bit, so a maximised window comes back maximised.
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

std::unique_ptr<ComposerWindow> createMessageComposer(MainWindow& main)
{
    auto composer = std::make_unique<ComposerWindow>();
    // Set before the button is connected, because onShowComposer() dereferences it unchecked.
    main.composerWindow = composer.get();
    QObject::connect(main.composerButton, &QToolButton::clicked, &main,
                     guarded([&main] { main.onShowComposer(); }));
    return composer;
}

std::unique_ptr<ListManagerWindow> createListManager(MainWindow& main)
{
    auto listManager = std::make_unique<ListManagerWindow>();
    main.listManagerWindow = listManager.get();
    QObject::connect(main.listManagerButton, &QToolButton::clicked, &main,
                     guarded([&main] { main.onShowListManager(); }));
    return listManager;
}

void MainWindow::onShowComposer()
{
    bringUp(*composerWindow);
}

void MainWindow::onShowListManager()
{
    bringUp(*listManagerWindow);
}
