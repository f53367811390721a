// The message area (subject edit and body memo) and its message files.
#include "mainwindow.h"

#include "app/controls.h"
#include "app/memorows.h"
#include "app/messagefile.h"
#include "app/paths.h"
#include "platform/application.h"
#include "platform/error.h"
#include "platform/fileio.h"
#include "platform/memotext.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The most the body memo takes, in characters; a larger message does not load.
constexpr qsizetype kMemoCapacity = 1 << 20;

} // namespace

QStringList MainWindow::BodyLines() const
{
    return m_bodyRows->rows();
}

void MainWindow::LoadEMailMessage(const QString& fileName)
{
    // Emptied first and not restored: every failure leaves the area empty.
    EMailMemo->clear();
    SubjectEdit->clear();
    try {
        const QByteArray text = fileio::readFile(fileName);
        if (text.isEmpty())
            return;
        const MessageText message = parseMessageFile(text);
        if (message.body.size() > kMemoCapacity || message.subject.size() > SubjectEdit->maxLength())
            throw AppError(QStringLiteral("Text exceeds memo capacity"));
        SubjectEdit->setText(QString::fromLatin1(message.subject));
        setMemoText(EMailMemo, message.body);
    } catch (const std::exception& e) {
        EMailMemo->clear();
        SubjectEdit->clear();
        WriteLog(QStringLiteral("LoadEMailMessage failed: ") + QString::fromUtf8(e.what()));
    }
}

void MainWindow::SaveEMailMessage(const QString& fileName)
{
    fileio::saveFile(fileName, composeMessageFile(SubjectEdit->text().toLatin1(), memoText(EMailMemo)));
}

void MainWindow::prepareMessageFileDialog()
{
    OpenDialog1 = FileDialogOptions{QStringLiteral("Skyvane Mailer - Open message file"),
                                    QStringLiteral("Skyvane Email Message files (*.ems)|*.EMS"),
                                    QStringLiteral(".ems"), paths::folderPart(MsgFileEdit->text()),
                                    QString(), true};
}

void MainWindow::MsgFileLoadButtonClick()
{
    prepareMessageFileDialog();
    ChooseFileInto(MsgFileEdit);
    // Chosen or cancelled, the edit's file is loaded.
    LoadEMailMessage(MsgFileEdit->text());
}

void MainWindow::SaveMsgFileButtonClick()
{
    const QString fileName = MsgFileEdit->text();
    if (!fileName.toLower().contains(QLatin1String(".ems"))) {
        Application::prompts().message(
            QStringLiteral("Can not save message. Invalid file name. Try again with the .ems extention"));
        return;
    }
    SaveEMailMessage(fileName);
}

void MainWindow::MsgFileEditDblClick()
{
    prepareMessageFileDialog();
    ChooseFileInto(MsgFileEdit);
}
