// Draws every window of the program offscreen, as the program draws it, and
// writes each one as a PNG into the folder given as the only argument.
#include "app/displayarea.h"
#include "app/formnames.h"
#include "app/helpwindow.h"
#include "app/mailerwindows.h"
#include "app/mainwindow.h"
#include "app/previewwindow.h"
#include "app/setupwindow.h"
#include "composer/composerwindow.h"
#include "listmanager/listmanagerwindow.h"
#include "platform/application.h"
#include "platform/scriptedprompts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Shows the window, grabs it and writes the PNG. The path goes to stdout on success; a failed
// write is reported on stderr and gives false. The window stays open, so the caller hides popups
// and dialogs.
bool save(QWidget& window, const QString& folder, const QString& name)
{
    window.show();
    window.raise();
    // Showing a window posts layout and paint events, which may post more. Several rounds let them
    // settle before the grab.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QString file = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    if (!window.grab().save(file)) {
        QTextStream(stderr) << "cannot write " << file << "\n";
        return false;
    }
    QTextStream(stdout) << file << "\n";
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "usage: skyvane-screenshots FOLDER\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    // A program folder of its own, so no settings of a real run are used.
    Application::setExecutablePath(home.filePath(QStringLiteral("skyvane-mailer")));

    MailerWindows windows;
    MainWindow& form = *windows.main;
    bool ok = save(form, folder, QStringLiteral("main-window"));

    // The window at work: a message typed, a list loaded.
    formControl<QLineEdit>(form, "subjectEdit")->setText(QStringLiteral("Our spring newsletter"));
    formControl<QPlainTextEdit>(form, "messageBody")
        ->setPlainText(QStringLiteral(
            "Dear reader,\n\nthis is the text of the message. A line that is longer than the memo is wide "
            "wraps at its edge, and is sent as the rows shown here.\n\nRegards"));
    formControl<DisplayArea>(form, "displayArea")->appendLine(QStringLiteral("Loading from file"));
    formControl<DisplayArea>(form, "displayArea")->appendLine(QStringLiteral("anna@example.com"));
    formControl<DisplayArea>(form, "displayArea")->appendLine(QStringLiteral("2 EMails loaded"));
    ok = save(form, folder, QStringLiteral("main-window-in-use")) && ok;

    // The preview of that message for the first address.
    form.addresses().append("anna@example.com");
    form.onPreview();
    ok = save(*form.previewWindow(), folder, QStringLiteral("preview-window")) && ok;
    form.previewWindow()->hide();

    formControl<QMenu>(form, "fileMenu")->popup(form.mapToGlobal(QPoint(0, 0)));
    ok = save(*formControl<QMenu>(form, "fileMenu"), folder, QStringLiteral("main-window-file-menu")) && ok;
    formControl<QMenu>(form, "fileMenu")->hide();

    ok = save(*windows.setup, folder, QStringLiteral("setup-window")) && ok;
    ok = save(*windows.composer, folder, QStringLiteral("composer-window")) && ok;
    windows.composer->onShowReplace();
    ok = save(*windows.composer->replaceDialog(), folder, QStringLiteral("composer-replace-dialog")) && ok;
    windows.composer->replaceDialog()->hide();
    ok = save(*windows.listManager, folder, QStringLiteral("list-manager-window")) && ok;

    // The list manager with a list opened (the open dialog answered here).
    const QString list = home.filePath(QStringLiteral("subscribers.ema"));
    QFile file(list);
    if (file.open(QIODevice::WriteOnly))
        file.write("anna@example.com\r\nbert@example.org\r\ncarla@example.net\r\ndavid@example.com\r\n"
                   "erik@example.org\r\nfrida@example.net\r\ngustav@example.com\r\n");
    file.close();
    ScriptedPrompts prompts;
    prompts.files << list;
    Application::setPrompts(&prompts);
    windows.listManager->onOpenList();
    Application::setPrompts(nullptr);
    ok = save(*windows.listManager, folder, QStringLiteral("list-manager-window-in-use")) && ok;

    // The manual at its first page, as Help opens it.
    formControl<QAction>(form, "helpAction")->trigger();
    if (auto* help = form.findChild<HelpWindow*>())
        ok = save(*help, folder, QStringLiteral("help-window")) && ok;
    else
        ok = false;
    return ok ? 0 : 1;
}
