// The main window in a process of its own, run as the program runs it, for
// the tests that end it with signals.
//
// Usage: mailer_child DATA_FOLDER PORT ADDRESS...
//
// Its settings, working message and log are those of DATA_FOLDER. It fills
// the message area (subject "Greetings", body "Hello," and "this is the
// body."), the sender sender@example.com, the sign-on name tester.example,
// the server 127.0.0.1:PORT and the list, then clicks "Send Emails" and
// answers Yes.
#include "app/endrequests.h"
#include "app/mailerwindows.h"
#include "app/mainwindow.h"
#include "app/setupwindow.h"
#include "platform/application.h"
#include "platform/scriptedprompts.h"
#include "tests/support/testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <cstdio>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() < 3) {
        std::fputs("usage: mailer_child DATA_FOLDER PORT ADDRESS...\n", stderr);
        return 2;
    }
    QApplication::setQuitOnLastWindowClosed(false);
    Application::setExecutablePath(args[0] + QStringLiteral("/skyvane-mailer"));
    ScriptedPrompts prompts;
    prompts.answers = {true};
    Application::setPrompts(&prompts);
    testsupport::ScopedSecretStore secrets;

    MailerWindows windows;
    MainWindow& form = *windows.main;
    QObject::connect(&form, &MainWindow::closed, &app, &QApplication::quit, Qt::QueuedConnection);
    const auto endRequests = closeOnEndRequests(form);
    form.show();
    form.setupWindow->hostEdit->setText(QStringLiteral("127.0.0.1"));
    form.setupWindow->portEdit->setText(args[1]);
    form.fromEdit->setText(QStringLiteral("sender@example.com"));
    form.signOnEdit->setText(QStringLiteral("tester.example"));
    form.subjectEdit->setText(QStringLiteral("Greetings"));
    form.messageBody->setPlainText(QStringLiteral("Hello,\nthis is the body."));
    for (const QString& address : args.mid(2))
        form.addressList.append(address.toUtf8());
    QTimer::singleShot(0, form.sendButton, &QToolButton::click);
    const int code = QApplication::exec();
    Application::setPrompts(nullptr);
    return code;
}
