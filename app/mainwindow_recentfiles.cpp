// The main window's side of the recent files: recording a file, the "Recent
// Files" submenu rebuilt from recentfilez.ini each time the "&File" menu or
// the submenu itself opens, and the handlers of its entries.
#include "app/mainwindow.h"

#include "app/recentfiles.h"
#include "platform/application.h"
#include "platform/inifile.h"

#include <QMenu>

void MainWindow::onOpenFileMenu()
{
    clearRecentFilesMenu();
    recentfiles::addEntries(*recentFilesMenu, [this](int slot) { onOpenRecentFile(slot); });
}

void MainWindow::clearRecentFilesMenu()
{
    recentFilesMenu->clear();
    recentFilesPlaceholder = nullptr; // the placeholder went with the other items
}

void MainWindow::onOpenRecentFile(int slot)
{
    // The file is read again: it may have changed since the menu was built.
    const QString name = recentfiles::readSlot(IniFile(recentfiles::filePath()), slot);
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
        switch (recentfiles::entryKind(fileName)) {
        case recentfiles::EntryKind::AddressFile:
            loadAddressFile(fileName);
            break;
        case recentfiles::EntryKind::MessageFile:
            loadMessageFile(fileName);
            break;
        case recentfiles::EntryKind::Other:
            break; // a mailbox is opened by the extraction only
        }
    } catch (...) {
        // A load that fails still moves its entry to the top.
        recordRecentFile(fileName);
        throw;
    }
    recordRecentFile(fileName);
}

void MainWindow::recordRecentFile(const QString& fileName)
{
    recentfiles::record(fileName);
}
