// Send runs through the main window against a strict Postfix on 127.0.0.1
// (8-bit header and body checks, RFC 5321 envelopes, a fully qualified
// EHLO name required), as large receivers run it; every delivered message
// is read back by a strict standard parser.
#include "app/controls.h"
#include "app/displayarea.h"
#include "app/formnames.h"
#include "app/mainwindow.h"
#include "app/setupwindow.h"
#include "tests/app/mailerrun.h"
#include "tests/support/strictmail.h"
#include "tests/support/strictpostfix.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testsupport::StrictPostfix;

// Display lines that echo a client command start with these four blanks. echoed() uses the prefix
// both to pick such lines and to cut it off.
const QString kEcho = QStringLiteral("    ");

class MainWindowStrictServer : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString unavailable = StrictPostfix::unavailableReason();
        if (!unavailable.isEmpty())
            GTEST_SKIP() << unavailable.toStdString();
        postfix = std::make_unique<StrictPostfix>();
        ASSERT_TRUE(postfix->running()) << postfix->failure().toStdString();
        run.start();
        formControl<QLineEdit>(*form().setup(), "hostEdit")->setText(QStringLiteral("127.0.0.1"));
        formControl<QLineEdit>(*form().setup(), "portEdit")->setText(postfix->portText());
        formControl<DisplayArea>(form(), "displayArea")->clearLines();
    }

    MainWindow& form() { return run.form(); }

    void setList(const QList<QByteArray>& addresses)
    {
        form().addresses().clear();
        for (const QByteArray& a : addresses)
            form().addresses().append(a);
    }

    // Clicks "Send Emails" and answers Yes to the connection question.
    void clickSend()
    {
        run.prompts.answers = {true};
        formControl<QToolButton>(form(), "sendButton")->click();
    }

    QStringList lastLines(int n)
    {
        const QStringList lines = formControl<DisplayArea>(form(), "displayArea")->lines();
        return lines.mid(std::max<qsizetype>(0, lines.size() - n));
    }

    QStringList echoed(const QString& command)
    {
        QStringList lines;
        for (const QString& line : formControl<DisplayArea>(form(), "displayArea")->lines())
            if (line.startsWith(kEcho + command))
                lines.append(line.mid(kEcho.size()));
        return lines;
    }

    std::unique_ptr<StrictPostfix> postfix;
    MailerRun run;
};

TEST_F(MainWindowStrictServer, TextInManyScriptsReachesThirtyRecipientsAsTyped)
{
    const QString name = QStringLiteral("Zoë Αλέξης 张伟");
    const QString subject = QStringLiteral("Καλημέρα · Привет · 你好 · مرحبا · 😀 · 5 €");
    const QStringList rows = {QStringLiteral("Γειά σου κόσμε, Съешь же ещё этих мягких булок."),
                              QStringLiteral("我能吞下玻璃而不伤身体。"),
                              QStringLiteral("أنا قادر على أكل الزجاج"),
                              QStringLiteral(".🎉 costs 5 €"),
                              QString(),
                              QStringLiteral("Plain ASCII to end.")};
    formControl<QLineEdit>(form(), "fromEdit")->setText(name + QStringLiteral(" <sender@example.com>"));
    formControl<QLineEdit>(form(), "signOnEdit")->setText(QStringLiteral("tester.example"));
    formControl<QLineEdit>(form(), "subjectEdit")->setText(subject);
    formControl<QPlainTextEdit>(form(), "messageBody")->setPlainText(rows.join(QLatin1Char('\n')));
    QList<QByteArray> addresses;
    for (int i = 0; i < 30; ++i)
        addresses.append("reader" + QByteArray::number(i) + '@'
                         + StrictPostfix::domains()[i % StrictPostfix::domains().size()].toLatin1());
    setList(addresses);
    clickSend();

    EXPECT_EQ(lastLines(2), (QStringList{"30 emails sent succesfully", "0 failed"})) << postfix->log().toStdString();
    const QList<QByteArray> delivered = postfix->waitForDelivered(30);
    ASSERT_EQ(delivered.size(), 30) << postfix->log().toStdString();
    QStringList recipients;
    for (const QByteArray& message : delivered) {
        const testsupport::StrictMail mail = testsupport::strictlyParsed(message);
        EXPECT_EQ(mail.defects, QStringList{}) << message.constData();
        EXPECT_EQ(mail.subject, subject);
        EXPECT_EQ(mail.fromName, name);
        EXPECT_EQ(mail.fromAddress, QStringLiteral("sender@example.com"));
        EXPECT_EQ(mail.body, (rows + QStringList{QString()}).join(QLatin1Char('\n')));
        recipients.append(mail.toAddress);
    }
    QStringList expected;
    for (const QByteArray& a : addresses)
        expected.append(QString::fromLatin1(a));
    recipients.sort();
    expected.sort();
    EXPECT_EQ(recipients, expected);
}

// With the format set to Markdown the window's message goes with its HTML
// twin, which the strict Postfix takes and a browser's parser reads cleanly.
TEST_F(MainWindowStrictServer, AMarkdownMessageReachesEveryRecipientWithBothParts)
{
    const QStringList rows = {QStringLiteral("# Καλημέρα"),
                              QString(),
                              QStringLiteral("- 你好 <i>x</i>"),
                              QStringLiteral("- [site](https://example.com/)"),
                              QString(),
                              QStringLiteral("| a | b |"),
                              QStringLiteral("|---|---|"),
                              QStringLiteral("| مرحبا | 😀 |"),
                              QString(),
                              QStringLiteral("```"),
                              QStringLiteral(".dot <b>"),
                              QStringLiteral("```")};
    formControl<QLineEdit>(form(), "fromEdit")->setText(QStringLiteral("sender@example.com"));
    formControl<QLineEdit>(form(), "signOnEdit")->setText(QStringLiteral("tester.example"));
    formControl<QLineEdit>(form(), "subjectEdit")->setText(QStringLiteral("Markdown · Καλημέρα"));
    formControl<QComboBox>(form(), "formatBox")->setCurrentText(QStringLiteral("Markdown"));
    formControl<QPlainTextEdit>(form(), "messageBody")->setPlainText(rows.join(QLatin1Char('\n')));
    QList<QByteArray> addresses;
    for (const QString& domain : StrictPostfix::domains())
        addresses.append("reader@" + domain.toLatin1());
    setList(addresses);
    clickSend();

    EXPECT_EQ(lastLines(1), QStringList{"0 failed"}) << postfix->log().toStdString();
    const QList<QByteArray> delivered = postfix->waitForDelivered(int(addresses.size()));
    ASSERT_EQ(delivered.size(), addresses.size()) << postfix->log().toStdString();
    for (const QByteArray& message : delivered) {
        const testsupport::StrictMail mail = testsupport::strictlyParsed(message);
        EXPECT_EQ(mail.defects, QStringList{}) << message.constData();
        EXPECT_EQ(mail.structure, QStringList({"multipart/alternative", "text/plain", "text/html"}));
        EXPECT_EQ(mail.body, (rows + QStringList{QString()}).join(QLatin1Char('\n')));
        EXPECT_EQ(mail.htmlErrors, QStringList{}) << mail.html.toStdString();
        EXPECT_TRUE(mail.html.contains(QStringLiteral("<li>你好 &lt;i&gt;x&lt;/i&gt;</li>")))
            << mail.html.toStdString();
        EXPECT_TRUE(
            mail.html.contains(QStringLiteral("<td style=\"border: 1px solid #c8c8c8; padding: 4px 8px\">مرحبا</td>")));
    }
}

// A message file loaded from disk reaches the reader as the file has it:
// the blanks a subject starts with, and a line of 998 characters that starts
// with a dot, in the rows the memo shows it in.
TEST_F(MainWindowStrictServer, ALoadedMessageFileArrivesAsTheFileHasIt)
{
    const QString subject = QStringLiteral("   Three blanks first");
    const QString dotRow = QLatin1Char('.') + QString(997, QLatin1Char('d'));
    const QString file = run.dir.write(
        QStringLiteral("offer.ems"), (subject + QStringLiteral("\r\n") + dotRow + QStringLiteral("\r\nEnd.")).toUtf8());
    formControl<DoubleClickEdit>(form(), "messageFileEdit")->setText(file);
    formControl<QToolButton>(form(), "loadMessageButton")->click(); // the dialog is cancelled: the edit's file loads
    ASSERT_EQ(formControl<QLineEdit>(form(), "subjectEdit")->text(), subject);
    formControl<QLineEdit>(form(), "fromEdit")->setText(QStringLiteral("sender@example.com"));
    formControl<QLineEdit>(form(), "signOnEdit")->setText(QStringLiteral("tester.example"));
    setList({"ann@example.com"});
    clickSend();

    EXPECT_EQ(lastLines(2), (QStringList{"1 emails sent succesfully", "0 failed"})) << postfix->log().toStdString();
    const QList<QByteArray> delivered = postfix->waitForDelivered(1);
    ASSERT_EQ(delivered.size(), 1) << postfix->log().toStdString();
    const testsupport::StrictMail mail = testsupport::strictlyParsed(delivered.first());
    EXPECT_EQ(mail.defects, QStringList{}) << delivered.first().constData();
    EXPECT_EQ(mail.subject, subject);
    const QStringList rows = form().bodyLines();
    ASSERT_TRUE(rows.first().startsWith(QLatin1Char('.')));
    EXPECT_EQ(rows.join(QString()), dotRow + QStringLiteral("End."));
    EXPECT_EQ(mail.body, rows.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

// The sign-on name starts empty: the client greets with the machine's fully
// qualified name, or with the address literal where the name has no dot.
TEST_F(MainWindowStrictServer, TheDefaultSignOnNameDelivers)
{
    ASSERT_EQ(formControl<QLineEdit>(form(), "signOnEdit")->text(), QString());
    formControl<QLineEdit>(form(), "fromEdit")->setText(QStringLiteral("sender@example.com"));
    formControl<QLineEdit>(form(), "subjectEdit")->setText(QStringLiteral("Greetings"));
    formControl<QPlainTextEdit>(form(), "messageBody")->setPlainText(QStringLiteral("Hello."));
    setList({"ann@example.com", "bob@example.org"});
    clickSend();

    EXPECT_EQ(lastLines(2), (QStringList{"2 emails sent succesfully", "0 failed"})) << postfix->log().toStdString();
    EXPECT_EQ(postfix->waitForDelivered(2).size(), 2) << postfix->log().toStdString();
    const QStringList greetings = echoed(QStringLiteral("EHLO "));
    ASSERT_FALSE(greetings.isEmpty());
    for (const QString& greeting : greetings) {
        const QString helo = greeting.mid(5);
        EXPECT_TRUE(helo == QStringLiteral("[127.0.0.1]") || (helo.contains(QLatin1Char('.')) && !helo.contains(' ')))
            << greeting.toStdString();
    }
    EXPECT_EQ(echoed(QStringLiteral("HELO ")), QStringList{});
    EXPECT_EQ(formControl<QLineEdit>(form(), "signOnEdit")->text(), QString()); // kept as it was
}

} // namespace
