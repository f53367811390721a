#include "bench/xprogram.h"

#include "bench/procstatus.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

namespace {

// About as long as a user's glance at the dialog: long enough for a file
// dialog to read its folder and for the window system to map and paint it.
constexpr int kGlanceMs = 300;

} // namespace

ShownDialogs::ShownDialogs()
{
    m_clock.start();
    qApp->installEventFilter(this);
}

bool ShownDialogs::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (dialog && dialog->isWindow()) {
            const qint64 shownAt = m_clock.nsecsElapsed();
            QTimer::singleShot(kGlanceMs, dialog, [this, dialog, shownAt] { answer(dialog, shownAt); });
        }
    }
    return QObject::eventFilter(watched, event);
}

void ShownDialogs::answer(QDialog* dialog, qint64 shownAt)
{
    if (!dialog->isVisible())
        return;
    m_residentAtAnswer = statusField("VmRSS:");
    resetPeak();
    if (qobject_cast<QFileDialog*>(dialog)) {
        ++fileDialogsCancelled;
        dialog->reject();
    } else if (auto* box = qobject_cast<QMessageBox*>(dialog)) {
        ++boxesAnswered;
        QAbstractButton* yes = box->button(QMessageBox::Yes);
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        if (yes)
            yes->click();
        else if (ok)
            ok->click();
        else
            box->reject();
    } else {
        dialog->reject();
    }
    m_nsOnScreen += m_clock.nsecsElapsed() - shownAt;
}
