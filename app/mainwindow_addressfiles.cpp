// The address list's commands: load a list from an address file, save it,
// choose the file.
#include "mainwindow.h"

#include "app/controls.h"
#include "app/displayarea.h"
#include "lists/listfile.h"
#include "platform/application.h"
#include "platform/filefilters.h"
#include "platform/fileio.h"
#include "platform/paths.h"

namespace {

const QString kLoading = QStringLiteral("Loading from file");

} // namespace

void MainWindow::clearAddressList()
{
    addressList.clear();
}

void MainWindow::prepareAddressFileDialog(const QString& title)
{
    openDialog = FileDialogOptions{
        title,
        filefilters::addressLists(lists::withColumnFiles(QStringLiteral("Skyvane Email Address files (*.ema)|*.ema"))),
        QStringLiteral(".ema"),
        paths::folderPart(addressFileEdit->text()),
        QString(),
        true};
}

void MainWindow::readAddressFile(const QString& fileName)
{
    const QString leftOutRows = lists::readListFile(fileName, addressList);
    const qsizetype leftOut = removeSuppressed(addressList, Suppression::read());
    // Nothing is painted before the command ends, so only the lines that
    // the display keeps at the end are made; they reach the widget at once
    // with the count line, in one edit, as the command's end.
    displayArea->appendRolling(addressList.count(), [this](qsizetype i) { return addressList.text(i); });
    QStringList end{QString::number(addressList.count()) + QStringLiteral(" EMails loaded")};
    if (leftOut > 0)
        end.append(leftOutLine(leftOut));
    displayArea->appendLines(end);
    displayArea->showNow();
    if (!leftOutRows.isEmpty())
        Application::prompts().message(leftOutRows);
}

void MainWindow::onLoadAddressFile()
{
    prepareAddressFileDialog(QStringLiteral("Skyvane Mailer - Open address file"));
    chooseFileInto(addressFileEdit);
    // Chosen or not, the list comes from the file the edit names now.
    displayArea->clearLines();
    displayArea->appendLine(kLoading);
    clearAddressList();
    readAddressFile(addressFileEdit->text());
}

void MainWindow::loadAddressFile(const QString& fileName)
{
    displayArea->appendLine(kLoading);
    clearAddressList();
    readAddressFile(fileName);
    // Warn about what the display shows that cannot be an address; lines of
    // earlier commands are looked at too, the list is not changed.
    for (const QString& line : displayArea->lines()) {
        if (line.size() > 5 && !line.contains(QLatin1String("EMails loaded")) && !line.contains(kLoading)
            && !line.contains(QLatin1Char('@')) && !line.endsWith(QLatin1String(" unsubscribed addresses")))
            Application::prompts().message(QStringLiteral("Warning: ") + line
                                           + QStringLiteral(" is not a valid email address."));
    }
}

void MainWindow::onSaveAddressFile()
{
    const QString fileName = addressFileEdit->text();
    if (!paths::isFullPath(fileName) || !fileName.contains(QLatin1Char('.'))) {
        Application::prompts().message(
            QStringLiteral("Path or file name not vaild.\rPlease enter the full path and file name to "
                           "the right of the Save button."));
        return;
    }
    displayArea->appendLine(QStringLiteral("Saving to file"));
    if (addressList.isEmpty()) {
        Application::prompts().warning(QStringLiteral("List is empty"));
        return;
    }
    fileio::SaveStream out(fileName);
    addressList.writeTo(out);
    out.commit();
    displayArea->appendLine(QString::number(addressList.count()) + QStringLiteral(" EMails saved"));
}

void MainWindow::onChooseAddressFile()
{
    prepareAddressFileDialog(QStringLiteral("Skyvane Mailer - Open email list file"));
    chooseFileInto(addressFileEdit);
}
