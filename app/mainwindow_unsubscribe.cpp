// The way out of the list: the UNSUBSCRIBE requests and the bounces of a
// mailbox take their addresses off the address list and into the
// suppression file, which keeps them off every later list.
#include "app/displayarea.h"
#include "app/mainwindow.h"
#include "lists/bouncedaddresses.h"
#include "lists/unsubscriberequests.h"

#include <QLineEdit>

std::optional<QStringList> MainWindow::takeUnsubscribeRequests()
{
    if (!chooseMailbox())
        return std::nullopt;
    // A reader of its own, so that the Extract command's is never disturbed;
    // the walk lets no other command in.
    TMbxHandler mbx;
    UnsubscribeRequests requests;
    {
        MailboxReader mailbox(mailboxEdit->text(), mbx);
        requests = unsubscribeRequests(mailbox);
    }
    mbx.SetActive(false);
    if (requests.withoutAddress > 0)
        displayArea->appendLine(withoutAddressLine(requests.withoutAddress));
    recordUnsubscribed(requests.addresses);
    return requests.addresses;
}

void MainWindow::onRemoveUnsubscribed()
{
    const std::optional<QStringList> requests = takeUnsubscribeRequests();
    if (!requests)
        return;
    const qsizetype removed = removeSuppressed(addressList, Suppression(*requests));
    displayArea->appendLine(QStringLiteral("Removed ") + QString::number(removed) + QStringLiteral(" addresses"));
}

void MainWindow::onRemoveBounced()
{
    if (!chooseMailbox())
        return;
    const BounceOutcome outcome = recordBounces(bouncesInFile(mailboxEdit->text()));
    const qsizetype removed = removeSuppressed(addressList, Suppression(outcome.leaving));
    displayArea->appendLine(QStringLiteral("Removed ") + QString::number(removed) + QStringLiteral(" addresses"));
    if (outcome.softCounted > 0)
        displayArea->appendLine(QString::number(outcome.softCounted)
                                + QStringLiteral(" soft bounces counted, not yet suppressed"));
}
