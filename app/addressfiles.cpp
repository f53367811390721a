// The address list's commands: load a list from an address file, save it,
// choose the file.
#include "mainwindow.h"

#include "app/controls.h"
#include "app/displayarea.h"
#include "app/paths.h"
#include "platform/application.h"
#include "platform/fileio.h"

namespace {

const QString kLoading = QStringLiteral("Loading from file");

} // namespace

void MainWindow::ClearAddressList()
{
    AddressList.clear();
}

void MainWindow::prepareAddressFileDialog(const QString& title)
{
    OpenDialog1 = FileDialogOptions{title, QStringLiteral("Skyvane Email Address files (*.ema)|*.EMA"),
                                    QStringLiteral(".ema"), paths::folderPart(LstFileEdit97->text()),
                                    QString(), true};
}

void MainWindow::readAddressFile(const QString& fileName)
{
    AddressList.assignFileText(fileio::readFile(fileName));
    // Nothing is painted before the command ends, so only the lines that
    // the display keeps at the end are made.
    DisplayMemo->appendRolling(AddressList.count(),
                               [this](qsizetype i) { return QString::fromLatin1(AddressList.view(i)); });
    DisplayMemo->appendLine(QString::number(AddressList.count()) + QStringLiteral(" EMails loaded"));
}

void MainWindow::LoadFromListButtonClick()
{
    prepareAddressFileDialog(QStringLiteral("Skyvane Mailer - Open address file"));
    ChooseFileInto(LstFileEdit97);
    // Chosen or not, the list comes from the file the edit names now.
    DisplayMemo->clearLines();
    DisplayMemo->appendLine(kLoading);
    ClearAddressList();
    readAddressFile(LstFileEdit97->text());
}

void MainWindow::LoadAddressFile(const QString& fileName)
{
    DisplayMemo->appendLine(kLoading);
    ClearAddressList();
    readAddressFile(fileName);
    // Warn about what the display shows that cannot be an address; lines of
    // earlier commands are looked at too, the list is not changed.
    for (const QString& line : DisplayMemo->lines()) {
        if (line.size() > 5 && !line.contains(QLatin1String("EMails loaded")) && !line.contains(kLoading)
            && !line.contains(QLatin1Char('@')))
            Application::prompts().message(QStringLiteral("Warning: ") + line
                                           + QStringLiteral(" is not a valid email address."));
    }
}

void MainWindow::SaveToListButtonClick()
{
    const QString fileName = LstFileEdit97->text();
    if (!paths::isFullPath(fileName) || !fileName.contains(QLatin1Char('.'))) {
        Application::prompts().message(
            QStringLiteral("Path or file name not vaild.\rPlease enter the full path and file name to "
                           "the right of the Save button."));
        return;
    }
    DisplayMemo->appendLine(QStringLiteral("Saving to file"));
    if (AddressList.isEmpty()) {
        Application::prompts().warning(QStringLiteral("List is empty"));
        return;
    }
    fileio::SaveStream out(fileName);
    AddressList.writeTo(out);
    out.commit();
    DisplayMemo->appendLine(QString::number(AddressList.count()) + QStringLiteral(" EMails saved"));
}

void MainWindow::LstFileEditDblClick()
{
    prepareAddressFileDialog(QStringLiteral("Skyvane Mailer - Open email list file"));
    ChooseFileInto(LstFileEdit97);
}
