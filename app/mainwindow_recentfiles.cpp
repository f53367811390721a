// The "Recent Files" submenu: rebuilt from recentfilez.ini each time the
// "&File" menu or the submenu itself opens, and the handlers of its entries.
#include "app/mainwindow.h"

#include "app/recentmenu.h"
#include "platform/application.h"
#include "platform/inifile.h"

#include <QMenu>

void MainWindow::onOpenFileMenu()
{
    clearRecentFilesMenu();
    recentmenu::addEntries(*recentFilesMenu, [this](int slot) { onOpenRecentFile(slot); });
}

void MainWindow::clearRecentFilesMenu()
{
    recentFilesMenu->clear();
    recentFilesPlaceholder = nullptr; // the placeholder went with the other items
}

void MainWindow::onOpenRecentFile(int slot)
{
    // The file is read again: it may have changed since the menu was built.
    const QString name = recentmenu::readSlot(IniFile(recentmenu::filePath()), slot);
    if (name.isEmpty()) {
        const QString chosen = Application::prompts().openFile(openDialog);
        if (!chosen.isEmpty())
            recordRecentFile(chosen);
        return;
    }
    openFile(name);
}

void MainWindow::openFile(const QString& fileName)
{
    try {
        switch (recentmenu::entryKind(fileName)) {
        case recentmenu::EntryKind::AddressFile:
            loadAddressFile(fileName);
            break;
        case recentmenu::EntryKind::MessageFile:
            loadMessageFile(fileName);
            break;
        case recentmenu::EntryKind::Other:
            break; // a mailbox is opened by the extraction only
        }
    } catch (...) {
        // A load that fails still moves its entry to the top.
        recordRecentFile(fileName);
        throw;
    }
    recordRecentFile(fileName);
}
