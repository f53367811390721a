// The attachment list beside the message: real widgets, real files in a
// fresh folder, and a run that sends them to aiosmtpd.
#include "app/controls.h"
#include "app/formnames.h"
#include "app/mainwindow.h"
#include "app/setupwindow.h"
#include "platform/scriptedprompts.h"
#include "tests/app/mailerrun.h"
#include "tests/support/strictmail.h"
#include "tests/support/tlsservers.h"

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The rows as the list shows them: name and size.
QList<QStringList> shownRows(MainWindow& form)
{
    QList<QStringList> rows;
    auto* view = formControl<FileDropTree>(form, "attachmentView");
    for (int i = 0; i < view->topLevelItemCount(); ++i)
        rows.append({view->topLevelItem(i)->text(0), view->topLevelItem(i)->text(1)});
    return rows;
}

void dropOn(QWidget* target, const QList<QUrl>& urls)
{
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

// The server, the sender and the message for a run from the window.
void prepareMessage(MainWindow& form, const testsupport::TlsSmtpd& server, const QString& from, const QString& subject,
                    const QString& body)
{
    formControl<QLineEdit>(*form.setup(), "hostEdit")->setText(QStringLiteral("127.0.0.1"));
    formControl<QLineEdit>(*form.setup(), "portEdit")->setText(server.portText());
    formControl<QLineEdit>(form, "fromEdit")->setText(from);
    formControl<QLineEdit>(form, "signOnEdit")->setText(QStringLiteral("tester.example"));
    formControl<QLineEdit>(form, "subjectEdit")->setText(subject);
    formControl<QPlainTextEdit>(form, "messageBody")->setPlainText(body);
}

TEST(MainWindowAttachments, AddDropRenameAndRemoveEachShowNamesWithSizes)
{
    MailerRun run;
    run.start();
    MainWindow& form = run.form();
    const QString terms = run.dir.write(QStringLiteral("terms.pdf"), QByteArray(2048, 'x'));
    const QString notes = run.dir.write(QStringLiteral("notes.txt"), "abc");
    EXPECT_FALSE(formControl<QPushButton>(form, "removeAttachmentButton")->isEnabled());

    run.prompts.files = {terms};
    formControl<QPushButton>(form, "addAttachmentButton")->click();
    EXPECT_EQ(shownRows(form), (QList<QStringList>{{terms, "2.0 kB"}}));

    // Dropped: files are added once each, a folder is passed by.
    auto* view = formControl<FileDropTree>(form, "attachmentView");
    dropOn(view->viewport(),
           {QUrl::fromLocalFile(notes), QUrl::fromLocalFile(terms), QUrl::fromLocalFile(run.dir.path())});
    EXPECT_EQ(shownRows(form), (QList<QStringList>{{terms, "2.0 kB"}, {notes, "3 bytes"}}));

    // A name typed over may choose a file per recipient.
    view->topLevelItem(1)->setText(0, run.dir.path(QStringLiteral("invoices/{{id}}.pdf")));
    EXPECT_EQ(shownRows(form)[1], (QStringList{run.dir.path(QStringLiteral("invoices/{{id}}.pdf")), "per recipient"}));

    view->setCurrentItem(view->topLevelItem(0));
    formControl<QPushButton>(form, "removeAttachmentButton")->click();
    EXPECT_EQ(form.attachments().names(), QStringList{run.dir.path(QStringLiteral("invoices/{{id}}.pdf"))});
    // Delete on the list removes the current row too.
    view->setCurrentItem(view->topLevelItem(0));
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_EQ(form.attachments().names(), QStringList{});
    EXPECT_FALSE(formControl<QPushButton>(form, "removeAttachmentButton")->isEnabled());
}

// The list outlives the program in the settings; the working message and
// a saved message file hold none of it.
TEST(MainWindowAttachments, TheListIsKeptInTheSettingsAndNeverInTheMessagesText)
{
    MailerRun run;
    run.start();
    const QString terms = run.dir.write(QStringLiteral("terms.pdf"), "pdf");
    run.prompts.files = {terms};
    formControl<QPushButton>(run.form(), "addAttachmentButton")->click();
    run.stop();

    EXPECT_FALSE(run.dir.read(QStringLiteral("skyvane-mailer.txt")).contains("terms.pdf"));
    run.start();
    EXPECT_EQ(run.form().attachments().names(), QStringList{terms});
    EXPECT_EQ(shownRows(run.form()), (QList<QStringList>{{terms, "3 bytes"}}));
}

// "Send Emails" sends the list's files with every message.
TEST(MainWindowAttachments, TheRunSendsTheListsFilesWithEveryMessage)
{
    MailerRun run;
    run.start();
    MainWindow& form = run.form();
    testsupport::TlsSmtpd server(testsupport::TlsSmtpd::plainOptions());
    prepareMessage(form, server, QStringLiteral("sender@example.com"), QStringLiteral("Terms"),
                   QStringLiteral("See the terms."));
    form.addresses().append(QByteArrayLiteral("ann@example.com"));
    run.prompts.files = {run.dir.write(QStringLiteral("terms.pdf"), "%PDF-1.4\n")};
    formControl<QPushButton>(form, "addAttachmentButton")->click();
    run.prompts.answers = {true};
    formControl<QToolButton>(form, "sendButton")->click();

    const QList<QByteArray> messages = server.messages();
    ASSERT_EQ(messages.size(), 1);
    const testsupport::StrictMail mail = testsupport::strictlyParsed(messages[0]);
    EXPECT_EQ(mail.defects, QStringList{});
    EXPECT_EQ(mail.attachments, (QList<testsupport::StrictAttachment>{{"terms.pdf", "application/pdf"}}));
}

// A CSV list through the window: each message filled from its row with a
// file of its own; rows with an empty field are asked about once, in a box.
TEST(MainWindowAttachments, ACsvListFillsEachMessageFromItsRowAndAsksOnceAboutEmptyFields)
{
    MailerRun run;
    run.start();
    MainWindow& form = run.form();
    testsupport::TlsSmtpd server(testsupport::TlsSmtpd::plainOptions());
    prepareMessage(form, server, QStringLiteral("{{name}} at Shop <sender@example.com>"),
                   QStringLiteral("Invoice {{id}}"), QStringLiteral("Dear {{name}}, see {{note}}."));
    formControl<DoubleClickEdit>(form, "addressFileEdit")
        ->setText(run.dir.write(QStringLiteral("people.csv"),
                                "email,name,id,note\r\nann@example.com,Ann,17,page 2\r\nbo@example.net,Bo,18,\r\n"));
    formControl<QToolButton>(form, "loadAddressesButton")->click();
    ASSERT_EQ(form.addresses().columnNames(), (QStringList{"email", "name", "id", "note"}));
    run.dir.write(QStringLiteral("17.pdf"), "%PDF 17");
    run.dir.write(QStringLiteral("18.pdf"), "%PDF 18");
    dropOn(formControl<FileDropTree>(form, "attachmentView")->viewport(),
           {QUrl::fromLocalFile(run.dir.write(QStringLiteral("x.pdf"), "x"))});
    formControl<FileDropTree>(form, "attachmentView")->topLevelItem(0)->setText(0, run.dir.path("{{id}}.pdf"));

    run.prompts.answers = {true};
    run.prompts.choices = {Prompts::Answer::No}; // skip the rows with an empty field
    formControl<QToolButton>(form, "sendButton")->click();

    EXPECT_EQ(run.prompts.texts(ScriptedPrompts::Kind::YesNoCancel).size(), 1);
    const QList<QByteArray> messages = server.messages();
    ASSERT_EQ(messages.size(), 1);
    const testsupport::StrictMail mail = testsupport::strictlyParsed(messages[0]);
    EXPECT_EQ(mail.defects, QStringList{});
    EXPECT_EQ(mail.toAddress, QStringLiteral("ann@example.com"));
    EXPECT_EQ(mail.fromName, QStringLiteral("Ann at Shop"));
    EXPECT_EQ(mail.subject, QStringLiteral("Invoice 17"));
    EXPECT_EQ(mail.body, QStringLiteral("Dear Ann, see page 2.\n"));
    EXPECT_EQ(mail.attachments, (QList<testsupport::StrictAttachment>{{"17.pdf", "application/pdf"}}));
}

} // namespace
