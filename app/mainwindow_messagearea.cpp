// The message area (subject edit and body memo) and its message files.
#include "mainwindow.h"

#include "app/controls.h"
#include "app/memorows.h"
#include "mailing/messagefile.h"
#include "platform/application.h"
#include "platform/error.h"
#include "platform/filefilters.h"
#include "platform/fileio.h"
#include "platform/paths.h"
#include "platform/widgets/memotext.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// The most the body memo takes, in characters; a larger message does not load.
constexpr qsizetype kMemoCapacity = 1 << 20;

// The largest message file read: a character takes at most three bytes of
// UTF-8 (one of Latin-1), so a larger file cannot fit the subject edit and
// the memo.
qsizetype largestMessageFile(const QLineEdit* subjectEdit)
{
    return 3 * (qsizetype(subjectEdit->maxLength()) + kMemoCapacity) + 2;
}

} // namespace

QStringList MainWindow::bodyLines() const
{
    return m_bodyRows->rows();
}

MessageFormat MainWindow::messageFormat() const
{
    return formatBox->currentIndex() == 1 ? MessageFormat::Markdown : MessageFormat::PlainText;
}

void MainWindow::setMessageFormat(MessageFormat format)
{
    formatBox->setCurrentIndex(format == MessageFormat::Markdown ? 1 : 0);
}

MainWindow::MessageLoad MainWindow::loadMessageFile(const QString& fileName)
{
    // Emptied first and not restored: every failure leaves the area empty.
    messageBody->clear();
    subjectEdit->clear();
    m_messageEncoding = textcodec::TextEncoding::Utf8;
    bool textRead = false; // from here a failure refuses the file's text
    try {
        const QString capacity = QStringLiteral("Text exceeds memo capacity");
        QByteArray bytes;
        try {
            bytes = fileio::readFile(fileName, largestMessageFile(subjectEdit));
        } catch (const fileio::FileTooLargeError&) {
            textRead = true;
            throw AppError(capacity);
        }
        textRead = true;
        if (bytes.isEmpty())
            return MessageLoad::Loaded;
        if (const qsizetype line = lineOfFirstNul(bytes))
            throw AppError(QStringLiteral("Line %1 of %2 holds a NUL character").arg(line).arg(fileName));
        const textcodec::DecodedText text = textcodec::decodeText(bytes);
        bytes = QByteArray();
        const MessageText message = parseMessageFile(text.text);
        if (message.body.size() > kMemoCapacity || message.subject.size() > subjectEdit->maxLength())
            throw AppError(capacity);
        subjectEdit->setText(message.subject);
        setMemoText(messageBody, message.body);
        m_messageEncoding = text.encoding;
        return MessageLoad::Loaded;
    } catch (const std::exception& e) {
        messageBody->clear();
        subjectEdit->clear();
        writeLog(QStringLiteral("LoadEMailMessage failed: ") + QString::fromUtf8(e.what()));
        return textRead ? MessageLoad::Refused : MessageLoad::NotRead;
    }
}

// The close writes the message area over the working message: one whose
// text was refused at the start is moved aside first, so that nothing of it
// is lost (a copy kept earlier stays too).
void MainWindow::loadWorkingMessage()
{
    // Before the first close there is none, and nothing has failed.
    if (!QFileInfo::exists(workingMessageFileName)) {
        messageBody->clear();
        subjectEdit->clear();
        return;
    }
    if (loadMessageFile(workingMessageFileName) != MessageLoad::Refused)
        return;
    constexpr int kKeptCopies = 100;
    for (int n = 1; n <= kKeptCopies; ++n) {
        const QString kept = workingMessageFileName + QStringLiteral(".refused")
            + (n == 1 ? QString() : QLatin1Char('.') + QString::number(n));
        if (QFile::rename(workingMessageFileName, kept)) {
            writeLog(QStringLiteral("The working message is kept as ") + kept);
            return;
        }
        if (!QFileInfo::exists(kept))
            break; // not for want of a free name
    }
    writeLog(QStringLiteral("Cannot keep the working message ") + workingMessageFileName);
}

void MainWindow::saveMessageFile(const QString& fileName)
{
    const QString text = composeMessageFile(subjectEdit->text(), memoText(messageBody));
    fileio::saveFile(fileName, textcodec::encodeText(text, m_messageEncoding));
}

void MainWindow::prepareMessageFileDialog()
{
    openDialog = FileDialogOptions{QStringLiteral("Skyvane Mailer - Open message file"),
                                   filefilters::messages(QStringLiteral("Skyvane Email Message files (*.ems)|*.ems")),
                                   QStringLiteral(".ems"),
                                   paths::folderPart(messageFileEdit->text()),
                                   QString(),
                                   true};
}

void MainWindow::onLoadMessageFile()
{
    prepareMessageFileDialog();
    chooseFileInto(messageFileEdit);
    // Chosen or cancelled, the edit's file is loaded.
    loadMessageFile(messageFileEdit->text());
}

void MainWindow::onSaveMessageFile()
{
    const QString fileName = messageFileEdit->text();
    if (!fileName.toLower().contains(QLatin1String(".ems"))) {
        Application::prompts().message(
            QStringLiteral("Can not save message. Invalid file name. Try again with the .ems extention"));
        return;
    }
    saveMessageFile(fileName);
}

void MainWindow::onChooseMessageFile()
{
    prepareMessageFileDialog();
    chooseFileInto(messageFileEdit);
}
