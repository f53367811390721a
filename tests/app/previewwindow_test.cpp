// The preview and Send Test through the real windows: a CSV list whose rows
// fill the message and choose its file, sent to aiosmtpd.
#include "app/controls.h"
#include "app/formnames.h"
#include "app/mainwindow.h"
#include "app/previewwindow.h"
#include "app/setupwindow.h"
#include "listmanager/listmanagerwindow.h"
#include "platform/scriptedprompts.h"
#include "tests/app/mailerrun.h"
#include "tests/support/strictmail.h"
#include "tests/support/strictpostfix.h"
#include "tests/support/tlsservers.h"

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using Kind = ScriptedPrompts::Kind;

namespace {

// Without the lines that are made anew for each message: its date, its
// identity and the boundary, which names the minute.
QByteArray withoutMoment(const QByteArray& data)
{
    static const QRegularExpression moment(
        QStringLiteral("^(Date|Message-ID): [^\\r\\n]*\\r?\\n|Multipart Boundary [0-9]+"),
        QRegularExpression::MultilineOption);
    return QString::fromUtf8(data).replace(moment, QString()).toUtf8();
}

// A message as a Maildir keeps it: LF line ends.
QByteArray withLineFeeds(QByteArray data)
{
    return data.replace("\r\n", "\n");
}

// Every file of the program's folder with its size.
QStringList filesWithSizes(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files.append(it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().size()));
    }
    files.sort();
    return files;
}

// A window with a CSV list of three: Ann and Bo with a file each, Cy whose
// file is missing; the message takes the name, the id and the note.
class Preview : public testing::Test {
protected:
    Preview()
    {
        run.start();
        MainWindow& form = run.form();
        formControl<QLineEdit>(*form.setup(), "hostEdit")->setText(QStringLiteral("127.0.0.1"));
        formControl<QLineEdit>(*form.setup(), "portEdit")->setText(server.portText());
        formControl<QLineEdit>(form, "fromEdit")->setText(QStringLiteral("{{name}} at Shop <sender@example.com>"));
        formControl<QLineEdit>(form, "signOnEdit")->setText(QStringLiteral("tester.example"));
        formControl<QLineEdit>(form, "subjectEdit")->setText(QStringLiteral("Invoice {{id}}"));
        formControl<QPlainTextEdit>(form, "messageBody")
            ->setPlainText(QStringLiteral("Dear {{name}},\nsee {{note|the file}}.\n.a dot first\nGrüße"));
        formControl<DoubleClickEdit>(form, "addressFileEdit")
            ->setText(run.dir.write(QStringLiteral("people.csv"),
                                    "email,name,id,note\r\n"
                                    "ann@example.com,Ann,17,page 2\r\n"
                                    "bo@example.net,Bo,18,\r\n"
                                    "cy@example.org,Cy,19,x\r\n"));
        formControl<QToolButton>(form, "loadAddressesButton")->click();
        run.dir.write(QStringLiteral("17.pdf"), "%PDF 17");
        run.dir.write(QStringLiteral("18.pdf"), QByteArray(3000, 'b'));
        run.prompts.files = {run.dir.write(QStringLiteral("x.pdf"), "x")};
        formControl<QPushButton>(form, "addAttachmentButton")->click();
        formControl<FileDropTree>(form, "attachmentView")->topLevelItem(0)->setText(0, run.dir.path("{{id}}.pdf"));
        formControl<QToolButton>(form, "previewButton")->click();
        preview = form.previewWindow();
    }

    template <class T> T* control(const char* member) { return formControl<T>(*preview, member); }
    QString shown(const char* member) { return control<QLineEdit>(member)->text(); }
    QStringList shownAttachment(int row)
    {
        const QTreeWidgetItem* item = control<QTreeWidget>("m_attachmentView")->topLevelItem(row);
        return item ? QStringList{item->text(0), item->text(1)} : QStringList();
    }
    QString refusal()
    {
        auto* label = control<QLabel>("m_refusalLabel");
        return label->isVisibleTo(preview) ? label->text() : QString();
    }
    void typeAddress(const QString& address)
    {
        auto* edit = control<QLineEdit>("m_addressEdit");
        edit->setText(address);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    testsupport::TlsSmtpd server{testsupport::TlsSmtpd::plainOptions()};
    MailerRun run;
    PreviewWindow* preview = nullptr;
};

TEST_F(Preview, ShowsEachRecipientsMessageAsAReaderSeesIt)
{
    ASSERT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->shownRow(), 0);
    EXPECT_EQ(shown("m_addressEdit"), "ann@example.com");
    EXPECT_EQ(shown("m_fromEdit"), "Ann at Shop <sender@example.com>");
    EXPECT_EQ(shown("m_toEdit"), "ann@example.com");
    EXPECT_EQ(shown("m_subjectEdit"), "Invoice 17");
    EXPECT_EQ(control<QPlainTextEdit>("m_textView")->toPlainText(), "Dear Ann,\nsee page 2.\n.a dot first\nGrüße");
    EXPECT_EQ(shownAttachment(0), (QStringList{run.dir.path("17.pdf"), "7 bytes"}));
    EXPECT_EQ(control<QLabel>("m_positionLabel")->text(), "1 of 3");
    EXPECT_EQ(refusal(), "");
    EXPECT_FALSE(control<QToolButton>("m_previousButton")->isEnabled());

    control<QToolButton>("m_nextButton")->click();
    EXPECT_EQ(preview->shownRow(), 1);
    EXPECT_EQ(shown("m_subjectEdit"), "Invoice 18");
    EXPECT_EQ(control<QPlainTextEdit>("m_textView")->toPlainText(), "Dear Bo,\nsee the file.\n.a dot first\nGrüße");
    EXPECT_EQ(shownAttachment(0), (QStringList{run.dir.path("18.pdf"), "2.9 kB"}));
    EXPECT_TRUE(preview->shownSource().contains("Subject: Invoice 18\r\n"));

    control<QToolButton>("m_previousButton")->click();
    EXPECT_EQ(shown("m_toEdit"), "ann@example.com");

    // A typed address finds its row whatever its case; one the list has not is said so.
    typeAddress(QStringLiteral(" BO@example.NET "));
    EXPECT_EQ(preview->shownRow(), 1);
    EXPECT_EQ(shown("m_fromEdit"), "Bo at Shop <sender@example.com>");
    typeAddress(QStringLiteral("nobody@example.com"));
    EXPECT_EQ(preview->shownRow(), -1);
    EXPECT_EQ(refusal(), "nobody@example.com is not in the list");
    EXPECT_EQ(shown("m_subjectEdit"), "");
    EXPECT_TRUE(preview->shownSource().isEmpty());
    EXPECT_FALSE(control<QPushButton>("m_sendTestButton")->isEnabled());
}

// Each label's letter reaches its field, and no letter of the window is
// taken twice.
TEST_F(Preview, EveryLabelsLetterReachesItsFieldOnce)
{
    preview->show();
    QApplication::setActiveWindow(preview);
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview));
    QSet<QChar> letters;
    const auto letterOf = [](const QString& caption) {
        const qsizetype at = caption.indexOf(QLatin1Char('&'));
        return at >= 0 && at + 1 < caption.size() ? caption[at + 1].toLower() : QChar();
    };
    for (const QLabel* label : preview->findChildren<QLabel*>()) {
        if (!label->buddy())
            continue;
        SCOPED_TRACE(label->text().toStdString());
        const QChar letter = letterOf(label->text());
        ASSERT_FALSE(letter.isNull());
        EXPECT_FALSE(letters.contains(letter));
        letters.insert(letter);
        EXPECT_FALSE(label->accessibleName().isEmpty());
        control<QToolButton>("m_nextButton")->setFocus();
        QTest::keyClick(preview, letter.toLatin1(), Qt::AltModifier);
        EXPECT_TRUE(label->buddy()->hasFocus());
    }
    EXPECT_EQ(letters.size(), 6);
    EXPECT_FALSE(letters.contains(letterOf(control<QPushButton>("m_sendTestButton")->text())));
}

// A field the list has not refuses every recipient, as it stops a run.
TEST_F(Preview, AFieldTheListHasNotRefusesEveryRecipient)
{
    formControl<QLineEdit>(run.form(), "subjectEdit")->setText(QStringLiteral("Invoice {{nmae}}"));
    for (const char* address : {"ann@example.com", "bo@example.net"}) {
        typeAddress(QString::fromLatin1(address));
        EXPECT_EQ(refusal(),
                  QStringLiteral("Can't send to %1: Unknown field {{nmae}} \u2014 did you mean {{name}}?")
                      .arg(QString::fromLatin1(address)));
        EXPECT_TRUE(preview->shownSource().isEmpty());
    }
}

// An address of the suppression file: its message is shown, with the
// run's word that it is skipped.
TEST_F(Preview, AnUnsubscribedAddressSaysTheRunSkipsIt)
{
    run.dir.write(QStringLiteral("suppressed.txt"), "Bo@Example.net\r\n");
    control<QToolButton>("m_nextButton")->click();
    EXPECT_EQ(refusal(), "Skipping bo@example.net: unsubscribed");
    EXPECT_EQ(shown("m_subjectEdit"), "Invoice 18");
    control<QToolButton>("m_previousButton")->click();
    EXPECT_EQ(refusal(), "");
}

// A recipient whose file is missing is refused before anything is made,
// and the window says why; the last row keeps ▶ from going past the end.
TEST_F(Preview, ARecipientWhoseFileIsMissingSaysWhyAndHasNoSource)
{
    typeAddress(QStringLiteral("cy@example.org"));
    EXPECT_EQ(preview->shownRow(), 2);
    EXPECT_EQ(refusal(), "Can't send to cy@example.org: attachment " + run.dir.path("19.pdf") + " not found");
    EXPECT_TRUE(preview->shownSource().isEmpty());
    EXPECT_EQ(control<QPlainTextEdit>("m_sourceView")->toPlainText(), "");
    EXPECT_FALSE(control<QToolButton>("m_nextButton")->isEnabled());
    control<QToolButton>("m_nextButton")->click(); // disabled: nothing happens
    EXPECT_EQ(preview->shownRow(), 2);
}

// A field without a fallback that is empty in the row: the message is shown
// with it empty, and the note says the run will ask.
TEST_F(Preview, AnEmptyFieldIsShownEmptyWithANote)
{
    formControl<QPlainTextEdit>(run.form(), "messageBody")->setPlainText(QStringLiteral("Note: {{note}}"));
    control<QToolButton>("m_nextButton")->click();
    EXPECT_EQ(control<QPlainTextEdit>("m_textView")->toPlainText(), "Note: ");
    EXPECT_EQ(refusal(), "No value for {{note}}: the run asks whether to send it empty or to skip this recipient");
    EXPECT_FALSE(preview->shownSource().isEmpty());
}

// What the preview's Source shows is the exact bytes the server stores for
// the same recipient, but for the moment's date, identity and boundary.
TEST_F(Preview, TheSourceIsWhatTheServerStoresForTheSameRecipient)
{
    const QByteArray ann = preview->shownSource();
    control<QToolButton>("m_nextButton")->click();
    const QByteArray bo = preview->shownSource();
    EXPECT_EQ(control<QPlainTextEdit>("m_sourceView")->toPlainText().toUtf8(), QByteArray(bo).replace("\r\n", "\n"));

    run.prompts.answers = {true};
    formControl<QToolButton>(run.form(), "sendButton")->click();
    const QList<QByteArray> stored = server.messages();
    ASSERT_EQ(stored.size(), 2); // Cy is refused for the missing file
    EXPECT_EQ(withoutMoment(stored[0]), withoutMoment(ann));
    EXPECT_EQ(withoutMoment(stored[1]), withoutMoment(bo));
    EXPECT_NE(withoutMoment(ann), ann);                // the lines were there to leave out
    EXPECT_TRUE(ann.contains("\r\n.a dot first\r\n")); // the dot-stuffing undone, as the server did
    const testsupport::StrictMail mail = testsupport::strictlyParsed(ann);
    EXPECT_EQ(mail.defects, QStringList{});
    EXPECT_EQ(mail.attachments, (QList<testsupport::StrictAttachment>{{"17.pdf", "application/pdf"}}));
}

// A Markdown message: the HTML tab shows the recipient's HTML part, the one
// the source carries and the server stores; a hostile value is text there.
TEST_F(Preview, AMarkdownMessagesHtmlPartIsRenderedFromItsSource)
{
    auto* tabs = control<QTabWidget>("m_tabs");
    auto* browser = control<QTextBrowser>("m_htmlView");
    const int htmlTab = tabs->indexOf(browser);
    EXPECT_EQ(tabs->tabText(htmlTab), "&HTML");
    EXPECT_EQ(browser->accessibleName(), "HTML");
    EXPECT_FALSE(tabs->isTabEnabled(htmlTab)); // plain text has no HTML part
    EXPECT_TRUE(preview->shownHtml().isEmpty());

    formControl<QComboBox>(run.form(), "formatBox")->setCurrentText(QStringLiteral("Markdown"));
    formControl<QPlainTextEdit>(run.form(), "messageBody")
        ->setPlainText(QStringLiteral("# Hello {{name}}\n\nSee [the shop](https://shop.example/{{id}}) "
                                      "and {{note}}.\n\n![x](http://example.invalid/x.png)"));
    run.dir.write(QStringLiteral("people.csv"),
                  "email,name,id,note\r\n"
                  "ann@example.com,Ann,17,<script>alert(1)</script>\r\n");
    formControl<QToolButton>(run.form(), "loadAddressesButton")->click();
    preview->showRow(0);

    EXPECT_TRUE(tabs->isTabEnabled(htmlTab));
    const QString text = browser->document()->toPlainText();
    EXPECT_TRUE(text.contains(QStringLiteral("Hello Ann"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("the shop"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<script>alert(1)</script>"))) << text.toStdString();
    EXPECT_FALSE(preview->shownHtml().contains("<script")) << preview->shownHtml().toStdString();
    const testsupport::StrictMail mail = testsupport::strictlyParsed(preview->shownSource());
    EXPECT_EQ(mail.defects, QStringList{});
    EXPECT_EQ(mail.html.toUtf8(), preview->shownHtml());
    EXPECT_TRUE(mail.body.contains(QStringLiteral("<script>alert(1)</script>")));

    // The same part is what the run sends that recipient.
    run.prompts.answers = {true};
    formControl<QToolButton>(run.form(), "sendButton")->click();
    const QList<QByteArray> stored = server.messages();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(withoutMoment(stored[0]), withoutMoment(preview->shownSource()));

    // Back to plain text: the tab is off again.
    formControl<QComboBox>(run.form(), "formatBox")->setCurrentText(QStringLiteral("Plain text"));
    preview->showRow(0);
    EXPECT_FALSE(tabs->isTabEnabled(htmlTab));
    EXPECT_TRUE(browser->document()->isEmpty());
}

// The HTML view fetches nothing a message names: no remote image, no
// local file (which a plain text browser would read from disk).
TEST_F(Preview, TheHtmlViewLoadsNothing)
{
    auto* browser = control<QTextBrowser>("m_htmlView");
    const QString localFile = run.dir.write(QStringLiteral("pixel.png"), "not really a picture");
    for (const QUrl& url : {QUrl(QStringLiteral("http://example.invalid/x.png")), QUrl::fromLocalFile(localFile),
                            QUrl(QStringLiteral("pixel.png"))}) {
        SCOPED_TRACE(url.toString().toStdString());
        for (int type : {QTextDocument::ImageResource, QTextDocument::StyleSheetResource, QTextDocument::HtmlResource})
            EXPECT_FALSE(browser->loadResource(type, url).isValid());
    }
    EXPECT_FALSE(browser->openLinks());
    EXPECT_FALSE(browser->openExternalLinks());
}

// The strict Postfix delivers the same bytes after the trace lines it puts
// on top: the 8-bit text as declared, the file, the dots.
TEST_F(Preview, TheSourceIsWhatAStrictPostfixDeliversAfterItsTraceLines)
{
    const QString unavailable = testsupport::StrictPostfix::unavailableReason();
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    testsupport::StrictPostfix postfix;
    ASSERT_TRUE(postfix.running()) << postfix.failure().toStdString();
    formControl<QLineEdit>(*run.form().setup(), "portEdit")->setText(postfix.portText());
    const QByteArray ann = withoutMoment(withLineFeeds(preview->shownSource()));
    control<QToolButton>("m_nextButton")->click();
    const QByteArray bo = withoutMoment(withLineFeeds(preview->shownSource()));

    run.prompts.answers = {true};
    formControl<QToolButton>(run.form(), "sendButton")->click();
    const QList<QByteArray> delivered = postfix.waitForDelivered(2);
    ASSERT_EQ(delivered.size(), 2) << postfix.log().toStdString();
    for (const QByteArray& message : delivered) {
        const QByteArray stored = withoutMoment(withLineFeeds(message));
        const QByteArray& source = stored.contains("\nTo: ann@example.com\n") ? ann : bo;
        EXPECT_TRUE(stored.endsWith(source)) << stored.constData() << "\n---\n" << source.constData();
        EXPECT_GT(stored.size(), source.size()); // the trace lines
    }
}

// Send Test from the main window: the first row's message, to the From
// address by default, with "[Test] " before the subject; nothing of it in a
// journal, a report, the day's count or the log.
TEST_F(Preview, SendTestSendsTheFirstRowsMessageOnceToTheFromAddressAndKeepsNoRecord)
{
    const QStringList before = filesWithSizes(run.dir.path());
    formControl<QToolButton>(run.form(), "sendTestButton")->click();

    EXPECT_EQ(run.prompts.texts(Kind::Entry), QStringList{"Send the message of ann@example.com as a test to:"});
    const QList<QByteArray> stored = server.messages();
    ASSERT_EQ(stored.size(), 1);
    ASSERT_EQ(server.envelopes().size(), 1);
    EXPECT_EQ(server.envelopes()[0].rcptTo, QList<QByteArray>{"sender@example.com"});
    const testsupport::StrictMail mail = testsupport::strictlyParsed(stored[0]);
    EXPECT_EQ(mail.defects, QStringList{});
    EXPECT_EQ(mail.subject, "[Test] Invoice 17");
    EXPECT_EQ(mail.toAddress, "sender@example.com");
    EXPECT_EQ(mail.attachments, (QList<testsupport::StrictAttachment>{{"17.pdf", "application/pdf"}}));
    const QStringList boxes = run.prompts.texts(Kind::Information);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Test message sent to sender@example.com. The server replied: 250"))
        << boxes[0].toStdString();
    EXPECT_EQ(filesWithSizes(run.dir.path()), before);
}

// A second click while the first test waits for the server starts nothing.
TEST_F(Preview, SendTestClickedAgainWhileItWaitsSendsOnce)
{
    auto* button = formControl<QToolButton>(run.form(), "sendTestButton");
    bool disabledMeanwhile = false;
    QTimer::singleShot(0, button, [&] {
        disabledMeanwhile = !button->isEnabled();
        button->click();
        control<QPushButton>("m_sendTestButton")->click();
    });
    button->click();
    EXPECT_TRUE(disabledMeanwhile);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(run.prompts.texts(Kind::Entry).size(), 1);
    EXPECT_EQ(server.messages().size(), 1);
}

// Send Test in the preview sends the message shown, to the address typed
// in the box; a refused row says why and sends nothing.
TEST_F(Preview, SendTestInThePreviewSendsTheShownMessageToTheAddressTyped)
{
    control<QToolButton>("m_nextButton")->click();
    run.prompts.entries = {QStringLiteral("me@example.org")};
    control<QPushButton>("m_sendTestButton")->click();
    ASSERT_EQ(server.messages().size(), 1);
    EXPECT_EQ(server.envelopes()[0].rcptTo, QList<QByteArray>{"me@example.org"});
    EXPECT_EQ(testsupport::strictlyParsed(server.messages()[0]).subject, "[Test] Invoice 18");

    // Cancelled: nothing sent.
    run.prompts.entries = {QString()};
    control<QPushButton>("m_sendTestButton")->click();
    EXPECT_EQ(server.messages().size(), 1);

    typeAddress(QStringLiteral("cy@example.org"));
    run.prompts.clear();
    control<QPushButton>("m_sendTestButton")->click();
    EXPECT_EQ(server.messages().size(), 1);
    EXPECT_EQ(run.prompts.texts(Kind::Entry), QStringList{});
    EXPECT_EQ(run.prompts.texts(Kind::Warning),
              QStringList{"No test message: can't send to cy@example.org: attachment " + run.dir.path("19.pdf")
                          + " not found"});
}

// A Markdown message's test carries its HTML part too, titled as the test.
TEST_F(Preview, SendTestOfAMarkdownMessageHasItsHtmlPart)
{
    formControl<QComboBox>(run.form(), "formatBox")->setCurrentText(QStringLiteral("Markdown"));
    formControl<QPlainTextEdit>(run.form(), "messageBody")->setPlainText(QStringLiteral("# Hello {{name}}"));
    formControl<QToolButton>(run.form(), "sendTestButton")->click();
    ASSERT_EQ(server.messages().size(), 1);
    const testsupport::StrictMail mail = testsupport::strictlyParsed(server.messages()[0]);
    EXPECT_EQ(mail.defects, QStringList{});
    EXPECT_EQ(mail.body, "# Hello Ann\n");
    EXPECT_TRUE(mail.html.contains(QStringLiteral("<title>[Test] Invoice 17</title>"))) << mail.html.toStdString();
    EXPECT_TRUE(mail.html.contains(QStringLiteral("Hello Ann</h1>"))) << mail.html.toStdString();
}

// A server that refuses the test: the box has its reply, and a run's
// bookkeeping is still untouched.
TEST_F(Preview, SendTestThatTheServerRefusesShowsItsReply)
{
    testsupport::TlsSmtpd::Options signInFirst = testsupport::TlsSmtpd::plainOptions();
    signInFirst.authRequired = true;
    testsupport::TlsSmtpd refusing(signInFirst);
    formControl<QLineEdit>(*run.form().setup(), "portEdit")->setText(refusing.portText());
    const QStringList before = filesWithSizes(run.dir.path());
    formControl<QToolButton>(run.form(), "sendTestButton")->click();
    EXPECT_EQ(refusing.messages().size(), 0);
    const QStringList boxes = run.prompts.texts(Kind::Information);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].startsWith("Test message not sent to sender@example.com: 530")) << boxes[0].toStdString();
    EXPECT_EQ(filesWithSizes(run.dir.path()), before);
}

// Without a server set up the test is not tried, as a run is not.
TEST_F(Preview, SendTestWithoutAServerSetUpSaysSo)
{
    formControl<QLineEdit>(*run.form().setup(), "hostEdit")->setText(QStringLiteral("smtp.your-provider.invalid"));
    formControl<QToolButton>(run.form(), "sendTestButton")->click();
    EXPECT_EQ(run.prompts.texts(Kind::Message), QStringList{"You forgot to set up the mail server"});
    EXPECT_EQ(run.prompts.texts(Kind::Entry), QStringList{});
    EXPECT_EQ(server.messages().size(), 0);
}

// The list manager's Preview shows the selected address's row of the main
// window's list.
TEST_F(Preview, TheListManagersPreviewShowsTheSelectedAddress)
{
    preview->hide();
    ListManagerWindow& manager = *run.windows->listManager;
    run.prompts.files = {run.dir.write(QStringLiteral("few.txt"), "cy@example.org\r\nbo@example.net\r\n")};
    formControl<QToolButton>(manager, "m_openListButton")->click();
    auto* list = formControl<QTableView>(manager, "m_addressesList");
    ASSERT_EQ(list->model()->rowCount(), 2);
    list->setCurrentIndex(list->model()->index(1, 0));
    formControl<QToolButton>(manager, "m_previewButton")->click();
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->shownRow(), 1);
    EXPECT_EQ(shown("m_subjectEdit"), "Invoice 18");
}

} // namespace
