#include "endrequests.h"

#include "app/mainwindow.h"
#include "platform/guard.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace {

// A box or dialog open at the request would hold the close up (and, when
// it was shown before the event loop began, the end of the program): each
// is dismissed as its Cancel would dismiss it.
void dismissModalDialogs()
{
    QList<QPointer<QDialog>> open;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && dialog->isVisible() && dialog->isModal())
            open.append(dialog);
    for (const QPointer<QDialog>& dialog : open)
        if (dialog)
            dialog->reject();
}

} // namespace

std::unique_ptr<SignalWatch> closeOnEndRequests(MainWindow& window)
{
    return std::make_unique<SignalWatch>(SignalWatch::kEndRequests, [&window](int) {
        runGuarded([&] {
            dismissModalDialogs();
            window.close();
        });
    });
}
