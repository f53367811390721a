// The Extract command: subscriber addresses from a mailbox (MBX, mbox,
// Maildir or a single message) into the address list.
#include "app/displayarea.h"
#include "app/mainwindow.h"
#include "app/pacedlabel.h"
#include "platform/application.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>
#include <charconv>

// The run's view of the main window.
class MainWindow::ExtractionView : public ExtractionWindow {
public:
    explicit ExtractionView(MainWindow& form) : m_form(form), m_progress(form.statusLabel) {}

    void display(const QString& line) override { m_form.displayArea->appendLine(line); }
    void displayRolling(const QString& line) override { m_form.displayArea->appendRolling(line); }
    void clearAddressList() override { m_form.clearAddressList(); }
    TAddressList& addressList() override { return m_form.addressList; }

    void showProgress(int read, int found, int count) override
    {
        // Neither of the first two counts grows beyond the mailbox's.
        if (count != m_fittedCount) {
            m_progress.fitTo(caption(count, count, count));
            m_fittedCount = count;
        }
        m_progress.setText(caption(read, found, count));
    }
    void processMessages() override { Application::processMessages(); }

private:
    // Written into one buffer and made a string once: it is built for every
    // message, and each number or join of its own would allocate.
    static QString caption(int read, int found, int count)
    {
        char text[3 * 12];
        char* end = text;
        for (const int n : {read, found, count}) {
            if (end != text)
                *end++ = '/';
            end = std::to_chars(end, text + sizeof text, n).ptr;
        }
        return QString::fromLatin1(text, end - text);
    }

    MainWindow& m_form;
    // The caption changes with every message.
    PacedLabel m_progress;
    int m_fittedCount = -1; // the mailbox size the label was made wide enough for
};

bool MainWindow::chooseMailbox()
{
    openDialog.fileName.clear();
    openDialog.defaultExt = QStringLiteral(".mbx");
    openDialog.filter = QStringLiteral("MBX Mail Box files (*.mbx)|*.MBX|All files (*.*)|*.*");
    openDialog.mustExist = true;
    openDialog.title = QStringLiteral("Skyvane Mailer - Open MBX file");
    // A cancelled dialog reads the mailbox the edit already names.
    chooseFileInto(mailboxEdit);
    if (mailboxEdit->text().isEmpty()) {
        Application::prompts().warning(QStringLiteral("Please enter the MBX file name in the edit box !"));
        return false;
    }
    return true;
}

void MainWindow::onExtractSubscribers()
{
    if (!chooseMailbox())
        return;

    m_extracting = true;
    updateExtractCommand();
    // Also when the run fails: the error goes on to the error report after.
    const auto cleanUp = qScopeGuard([this] {
        displayArea->showNow();
        m_extracting = false;
        updateExtractCommand();
        mbxHandler.SetActive(false);
    });
    MailboxReader mailbox(mailboxEdit->text(), mbxHandler);
    extractSubscribers(mailbox);
}

void MainWindow::extractSubscribers(MailboxReader& mailbox)
{
    ExtractionView window(*this);
    runExtraction(mailbox, window, Suppression::read());
}

void MainWindow::updateExtractCommand()
{
    const bool available = !m_extracting;
    extractButton->setEnabled(available);
    hiddenExtractButton->setEnabled(available);
    removeUnsubscribedButton->setEnabled(available);
    removeBouncedButton->setEnabled(available);
}
