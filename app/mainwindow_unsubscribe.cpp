// The way out of the list: the UNSUBSCRIBE requests of an MBX mailbox
// take their addresses off the address list and into the suppression
// file, which keeps them off every later list.
#include "app/displayarea.h"
#include "app/mainwindow.h"
#include "platform/textcodec.h"

#include <QFile>
#include <QLineEdit>

std::optional<QStringList> MainWindow::takeUnsubscribeRequests()
{
    if (!chooseMailbox())
        return std::nullopt;
    // A reader of its own, so that the Extract command's is never disturbed;
    // the walk lets no other command in.
    TMbxHandler mbx;
    MessageLineList lines;
    mbx.SetFileName(QFile::encodeName(mailboxEdit->text()).toStdString());
    mbx.SetActive(true);
    QStringList addresses;
    while (!mbx.EndOfMailbox()) {
        if (const auto& address = lookUpUnsubscriber(mbx.MessageText(), lines).address) {
            const QByteArrayView bytes(address->data(), qsizetype(address->size()));
            addresses.append(textcodec::decodeAs(bytes, textcodec::encodingOf(bytes)));
        }
        mbx.NextMessage();
    }
    mbx.SetActive(false);
    Suppression kept = Suppression::read();
    kept.add(addresses);
    kept.write();
    return addresses;
}

void MainWindow::onRemoveUnsubscribed()
{
    const std::optional<QStringList> requests = takeUnsubscribeRequests();
    if (!requests)
        return;
    const qsizetype removed = removeSuppressed(addressList, Suppression(*requests));
    displayArea->appendLine(QStringLiteral("Removed ") + QString::number(removed) + QStringLiteral(" addresses"));
}
