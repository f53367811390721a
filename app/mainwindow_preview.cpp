// "Preview" and "Send Test": the final message of a row of the list, shown
// or sent to one address as a test.
#include "mainwindow.h"

#include "app/previewwindow.h"
#include "app/setupwindow.h"
#include "mailing/listunsubscribe.h"
#include "mailing/messagepreview.h"
#include "mailing/testmessage.h"
#include "platform/application.h"
#include "platform/guard.h"
#include "platform/widgets/buttons.h"
#include "transport/headertext.h"
#include "transport/syncsmtpcli.h"

#include <QLineEdit>
#include <QScopeGuard>
#include <QToolButton>

void MainWindow::createPreview()
{
    m_preview = std::make_unique<MessagePreview>(*m_sendRunWindow);
    connect(previewButton, &QAbstractButton::clicked, this, guarded([this] { onPreview(); }));
    connect(sendTestButton, &QAbstractButton::clicked, this, guarded([this] { onSendTest(); }));
}

PreviewWindow* MainWindow::previewWindow()
{
    if (!m_previewWindow) {
        m_previewWindow = std::make_unique<PreviewWindow>(*m_preview);
        m_previewWindow->setSendTest([this](qsizetype row) { sendTest(row); });
    }
    return m_previewWindow.get();
}

void MainWindow::onPreview()
{
    PreviewWindow* window = previewWindow();
    window->showRow(0);
    bringToFront(*window);
}

void MainWindow::previewAddress(const QString& address)
{
    PreviewWindow* window = previewWindow();
    window->showAddress(address);
    bringToFront(*window);
}

void MainWindow::onSendTest()
{
    sendTest(0);
}

void MainWindow::sendTest(qsizetype row)
{
    Prompts& prompts = Application::prompts();
    if (m_sendingTest)
        return;
    // The run's session and the test's would take turns on one window.
    if (sending()) {
        prompts.information(QStringLiteral("A run is in progress: send the test once it has ended"));
        return;
    }
    m_preview->refresh();
    if (row < 0 || row >= m_preview->count()) {
        prompts.warning(QStringLiteral("List is empty"));
        return;
    }
    if (!hostIsSetUp(setupWindow->host())) {
        prompts.message(QStringLiteral("You forgot to set up the mail server"));
        setupWindow->showSetup();
        return;
    }
    const QString address = m_sendRunWindow->address(row);
    const RecipientMessage message = m_preview->messageOf(row);
    if (!message.refusal.isEmpty()) {
        prompts.warning(QStringLiteral("No test message: can't send to %1: %2").arg(address, message.refusal));
        return;
    }
    const QString to = prompts.entry(QStringLiteral("Send the message of %1 as a test to:").arg(address),
                                     headertext::addrSpec(message.from.isEmpty() ? fromEdit->text() : message.from));
    if (to.isEmpty())
        return;
    TSyncSmtpCli client;
    client.SignOn = signOnEdit->text();
    if (!setupWindow->applyTo(client))
        return;
    const listunsubscribe::Header unsubscribe(setupWindow->unsubscribeOptions(), message.from);
    // The wait serves the windows: no second test may start inside it.
    m_sendingTest = true;
    sendTestButton->setEnabled(false);
    const auto ended = qScopeGuard([this] {
        m_sendingTest = false;
        sendTestButton->setEnabled(true);
    });
    const QString outcome = SendTestMessage(client, to, message, unsubscribe,
                                            [this, &client] { return setupWindow->renewSignIn(client); });
    prompts.information(outcome);
}
