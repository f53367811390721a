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
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

std::unique_ptr<ComposerWindow> createMessageComposer(MainWindow& main)
{
    auto composer = std::make_unique<ComposerWindow>();
    main.MessageComposerForm = composer.get();
    QObject::connect(main.ToolbarButton9711, &QToolButton::clicked, &main,
                     guarded([&main] { main.ToolbarButton9710Click(); }));
    return composer;
}

std::unique_ptr<ListManagerWindow> createListManager(MainWindow& main)
{
    auto listManager = std::make_unique<ListManagerWindow>();
    main.ListmanagerForm = listManager.get();
    QObject::connect(main.ToolbarButton9710, &QToolButton::clicked, &main,
                     guarded([&main] { main.Listmanager(); }));
    return listManager;
}

void MainWindow::ToolbarButton9710Click()
{
    bringUp(*MessageComposerForm);
}

void MainWindow::Listmanager()
{
    bringUp(*ListmanagerForm);
}
