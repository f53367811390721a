// The Extract command: subscriber addresses from an MBX mailbox into the
// address list.
#include "app/displayarea.h"
#include "app/mainwindow.h"
#include "app/pacedlabel.h"
#include "platform/application.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QToolButton>

namespace {

// The run's view of the main window.
class MainWindowExtraction : public ExtractionWindow {
public:
    explicit MainWindowExtraction(MainWindow& form) : m_form(form), m_progress(form.InfoLabel97) {}

    void display(const QStringList& lines) override { m_form.DisplayMemo->appendLines(lines); }
    void ClearAddressList() override { m_form.ClearAddressList(); }
    TAddressList& addressList() override { return m_form.AddressList; }

    void showProgress(int read, int found, int count) override
    {
        // Built piece by piece: arg() parses its pattern on every message.
        const QLatin1Char slash('/');
        m_progress.setText(QString::number(read) + slash + QString::number(found) + slash + QString::number(count));
        Application::processMessages();
    }

private:
    MainWindow& m_form;
    // The caption changes with every message.
    PacedLabel m_progress;
};

} // namespace

void MainWindow::GetFromMbxButtonClick()
{
    OpenDialog1.fileName.clear();
    OpenDialog1.defaultExt = QStringLiteral(".mbx");
    OpenDialog1.filter = QStringLiteral("MBX Mail Box files (*.mbx)|*.MBX|All files (*.*)|*.*");
    OpenDialog1.mustExist = true;
    OpenDialog1.title = QStringLiteral("Skyvane Mailer - Open MBX file");
    // A cancelled dialog extracts from the mailbox the edit already names.
    ChooseFileInto(MbxFileEdit97);
    if (MbxFileEdit97->text().isEmpty()) {
        Application::prompts().warning(QStringLiteral("Please enter the MBX file name in the edit box !"));
        return;
    }

    m_extracting = true;
    updateExtractCommand();
    // Also when the run fails: the error goes on to the error report after.
    const auto cleanUp = qScopeGuard([this] {
        m_extracting = false;
        updateExtractCommand();
        MbxHandler.SetActive(false);
    });
    MbxHandler.SetFileName(QFile::encodeName(MbxFileEdit97->text()).toStdString());
    MbxHandler.SetActive(true);
    ExtractSubscribers();
}

void MainWindow::ExtractSubscribers()
{
    MainWindowExtraction window(*this);
    runExtraction(MbxHandler, MessageLines, window);
}

void MainWindow::updateExtractCommand()
{
    const bool available = !m_extracting;
    ToolbarButton972->setEnabled(available);
    GetFromMbxButton->setEnabled(available);
}
