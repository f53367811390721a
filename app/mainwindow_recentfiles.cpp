// The main window's side of the recent files: recording a file, the "Recent
// Files" submenu rebuilt from recentfilez.ini each time the "&File" menu or
// the submenu itself opens, and the handlers of its entries.
#include "app/mainwindow.h"

#include "app/controls.h"
#include "app/displayarea.h"
#include "app/recentfiles.h"
#include "platform/application.h"
#include "platform/inifile.h"

#include <QFileInfo>
#include <QMenu>

namespace {

// After a recent file failed to open: the user may drop it from the list.
void offerToForget(const QString& fileName)
{
    if (Application::prompts().question(QStringLiteral("Remove ") + fileName
                                        + QStringLiteral(" from the Recent Files menu?")))
        recentfiles::forget(fileName);
}

} // namespace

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
    try {
        openFile(name);
    } catch (const std::exception& e) {
        Application::reportError(e); // the error box comes before the question
    }
    // A file gone since the menu was built (or no longer readable) failed
    // to load: an address file with the error box, a message file with a
    // line in the log.
    const QFileInfo file(name);
    if (recentfiles::entryKind(name) != recentfiles::EntryKind::Other && !(file.isFile() && file.isReadable()))
        offerToForget(name);
}

void MainWindow::openFile(const QString& fileName)
{
    // The edit names the file that is loaded, as after choosing it in the
    // open dialog, so that Save writes back to it and the settings keep it.
    try {
        switch (recentfiles::entryKind(fileName)) {
        case recentfiles::EntryKind::AddressFile:
            addressFileEdit->setText(fileName);
            try {
                loadAddressFile(fileName);
            } catch (...) {
                displayArea->appendLine(QStringLiteral("Loading from file failed"));
                throw;
            }
            break;
        case recentfiles::EntryKind::MessageFile:
            messageFileEdit->setText(fileName);
            loadMessageFile(fileName);
            break;
        case recentfiles::EntryKind::Other: break; // a mailbox is opened by the extraction only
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
