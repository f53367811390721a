// The "Recent Files" submenu: rebuilt from recentfilez.ini each time the
// "&File" menu or the submenu itself opens, and the handlers of its entries.
#include "app/mainwindow.h"

#include "app/recentmenu.h"
#include "platform/application.h"
#include "platform/inifile.h"

#include <QMenu>

void MainWindow::File1Click()
{
    using Handler = void (MainWindow::*)();
    static constexpr Handler handlers[recentmenu::lastShownSlot] = {
        &MainWindow::RecentFile1Click, &MainWindow::RecentFile2Click, &MainWindow::RecentFile3Click,
        &MainWindow::RecentFile4Click, &MainWindow::RecentFile5Click, &MainWindow::RecentFile6Click,
        &MainWindow::RecentFile7Click, &MainWindow::RecentFile8Click, &MainWindow::RecentFile9Click,
    };
    WipeThatMenu();
    recentmenu::addEntries(*recentfiles1, [this](int slot) { (this->*handlers[slot - 1])(); });
}

void MainWindow::WipeThatMenu()
{
    recentfiles1->clear();
    Click1 = nullptr; // the placeholder went with the other items
}

void MainWindow::RecentFileClick(int slot)
{
    // The file is read again: it may have changed since the menu was built.
    const QString name = recentmenu::readSlot(IniFile(recentmenu::filePath()), slot);
    if (name.isEmpty()) {
        const QString chosen = Application::prompts().openFile(OpenDialog1);
        if (!chosen.isEmpty())
            UpdateOldies(chosen);
        return;
    }
    OpenFile(name);
}

void MainWindow::OpenFile(const QString& fileName)
{
    try {
        switch (recentmenu::entryKind(fileName)) {
        case recentmenu::EntryKind::AddressFile:
            LoadAddressFile(fileName);
            break;
        case recentmenu::EntryKind::MessageFile:
            LoadEMailMessage(fileName);
            break;
        case recentmenu::EntryKind::Other:
            break; // a mailbox is opened by the extraction only
        }
    } catch (...) {
        // A load that fails still moves its entry to the top.
        UpdateOldies(fileName);
        throw;
    }
    UpdateOldies(fileName);
}
