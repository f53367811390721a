// The send run end to end through the main window: a real SMTP server on
// 127.0.0.1 for what it does, a scripted one for refusals, held-back
// replies and drops.
#include "app/displayarea.h"
#include "app/mainwindow.h"
#include "app/setupwindow.h"
#include "tests/app/mailerrun.h"
#include "tests/support/scriptedsmtpserver.h"
#include "tests/support/tlsservers.h"
#include "transport/syncsmtpcli.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedSmtpServer;
using testsupport::TlsSmtpd;
using Kind = ScriptedPrompts::Kind;

const QString kEcho = QStringLiteral("    ");

// The dialogue of a session opening with the fixture's sign-on name.
QStringList session()
{
    return {"S: 220 scripted ready", "C: HELO tester", "S: 250 hello"};
}

// The client's side of one transaction with the fixture's message, up to
// and including its end line.
QStringList transaction(const QString& to)
{
    return {"C: MAIL FROM:<sender@example.com>", "S: 250 ok", "C: RCPT TO:<" + to + ">", "S: 250 ok",
            "C: DATA", "S: 354 go ahead", "C: From: sender@example.com", "C: To: " + to,
            "C: Subject: Greetings", "C: Mime-Version: 1.0", "C: Content-Type: *", "C: Date: *",
            "C: Message-ID: *", "C: ", "C: Hello,", "C: this is the body.", "C: ."};
}

QStringList quit()
{
    return {"C: QUIT", "S: 221 bye", "X"};
}

class SendRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        run.start();
        form().fromEdit->setText(QStringLiteral("sender@example.com"));
        form().signOnEdit->setText(QStringLiteral("tester"));
        form().subjectEdit->setText(QStringLiteral("Greetings"));
        form().messageBody->setPlainText(QStringLiteral("Hello,\nthis is the body."));
        form().displayArea->clearLines();
        m_logLinesAtStart = logTexts().size();
    }

    MainWindow& form() { return run.form(); }

    void useServer(const QString& port)
    {
        form().setupWindow->hostEdit->setText(QStringLiteral("127.0.0.1"));
        form().setupWindow->portEdit->setText(port);
    }

    void setList(const QList<QByteArray>& addresses)
    {
        form().addressList.clear();
        for (const QByteArray& a : addresses)
            form().addressList.append(a);
    }

    // Clicks "Send Emails": Yes to the connection question, then the
    // further answers in order.
    void clickSend(const QList<bool>& furtherAnswers = {})
    {
        run.prompts.answers = QList<bool>{true} + furtherAnswers;
        form().sendButton->click();
    }

    // The display area without the SMTP echo.
    QStringList report()
    {
        QStringList lines;
        for (const QString& line : form().displayArea->lines())
            if (!line.startsWith(kEcho))
                lines.append(line);
        return lines;
    }

    QStringList echo()
    {
        QStringList lines;
        for (const QString& line : form().displayArea->lines())
            if (line.startsWith(kEcho))
                lines.append(line.mid(kEcho.size()));
        return lines;
    }

    // The log's texts behind their time stamps.
    QStringList logTexts()
    {
        QStringList texts = QString::fromLatin1(run.log()).split(QStringLiteral("\r\n"));
        texts.removeLast(); // after the last line end
        for (QString& t : texts)
            t.remove(0, 20); // "yyyy/mm/dd hh:nn:ss "
        return texts;
    }
    // What the log got since the start of the test.
    QStringList runLog() { return logTexts().mid(m_logLinesAtStart); }

    // Runs action from the event loop after the client has sent its n-th
    // command line equal to command, while the run waits for the reply. An
    // action that drops the connection waits delayMs first, so that the
    // command has reached the server.
    void whenSent(const QString& command, int n, std::function<void()> action, int delayMs = 0)
    {
        auto previous = form().smtpClient->OnCommand;
        form().smtpClient->OnCommand = [this, previous, command, n, action, delayMs,
                                        seen = 0](TCustomSmtpClient* sender, const QString& msg) mutable {
            previous(sender, msg);
            if (msg == command && ++seen == n)
                QTimer::singleShot(delayMs, &form(), action);
        };
    }

    void expectIdle()
    {
        EXPECT_FALSE(form().sending());
        EXPECT_FALSE(form().abortButton->isEnabled());
        EXPECT_TRUE(form().statusLabel->updatesEnabled()); // the last progress text gets painted
    }

    MailerRun run;
    qsizetype m_logLinesAtStart = 0;
};

QByteArray messageBody(const QByteArray& message)
{
    return message.mid(message.indexOf("\r\n\r\n") + 4);
}

TEST_F(SendRunTest, EveryRecipientGetsAMessageOfItsOwnOnOneSession)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    const QList<QByteArray> addresses = {"ann@example.com", "bob@example.org", "cy@example.net"};
    setList(addresses);
    clickSend();

    EXPECT_EQ(report(), (QStringList{"Sending EMails", "Sending to ann@example.com", "Sending to bob@example.org",
                                     "Sending to cy@example.net", "3 emails sent succesfully", "0 failed"}));
    EXPECT_EQ(runLog(), (QStringList{"Sending to ann@example.com", "Sending to bob@example.org",
                                     "Sending to cy@example.net", "3 emails sent succesfully", "0 failed"}));
    EXPECT_EQ(form().statusLabel->text(), QStringLiteral("3/0/3"));
    expectIdle();
    EXPECT_EQ(echo().filter(QStringLiteral("HELO")), QStringList{"HELO tester"});
    EXPECT_EQ(echo().filter(QStringLiteral("MAIL FROM")).size(), 3);
    EXPECT_TRUE(echo().contains(QStringLiteral("QUIT")));

    const QList<QByteArray> messages = server.messages();
    const QList<TlsSmtpd::Envelope> envelopes = server.envelopes();
    ASSERT_EQ(messages.size(), 3);
    ASSERT_EQ(envelopes.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(envelopes[i].mailFrom, "sender@example.com");
        EXPECT_EQ(envelopes[i].rcptTo, QList<QByteArray>{addresses[i]});
        const QString message = QString::fromLatin1(messages[i]);
        EXPECT_TRUE(messages[i].contains("\r\nTo: " + addresses[i] + "\r\n")) << message.toStdString();
        for (int other = 0; other < 3; ++other)
            EXPECT_FALSE(other != i && messages[i].contains(addresses[other])) << message.toStdString();
        EXPECT_EQ(messageBody(messages[i]), "Hello,\r\nthis is the body.\r\n");
    }

    // The server sees one session, ended by the QUIT that the run hands over.
    const QDeadlineTimer deadline(5000);
    while (!server.transcript().contains(QStringLiteral(">> b'QUIT")) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    const QString transcript = server.transcript();
    EXPECT_EQ(transcript.count(QStringLiteral("handling connection")), 1) << transcript.toStdString();
    EXPECT_EQ(transcript.count(QStringLiteral(">> b'HELO")), 1) << transcript.toStdString();
    EXPECT_EQ(transcript.count(QStringLiteral(">> b'QUIT")), 1) << transcript.toStdString();
}

TEST_F(SendRunTest, ARefusedRecipientIsCountedAndTheRunGoesOnOnAFreshSession)
{
    ScriptedSmtpServer server(session() + transaction("ann@example.com") + QStringList{"S: 250 queued"}
                              + QStringList{"C: MAIL FROM:<sender@example.com>", "S: 250 ok",
                                            "C: RCPT TO:<bob@example.org>", "S: 550 no such user",
                                            "C: QUIT", "D"} // handed over, then dropped
                              + session() + transaction("cy@example.net") + QStringList{"S: 250 queued"} + quit());
    useServer(server.portText());
    setList({"ann@example.com", "bob@example.org", "cy@example.net"});
    clickSend();

    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    EXPECT_EQ(report(), (QStringList{"Sending EMails", "Sending to ann@example.com", "Sending to bob@example.org",
                                     "Can't send to bob@example.org", "Sending to cy@example.net",
                                     "2 emails sent succesfully", "1 failed"}));
    EXPECT_EQ(runLog(), (QStringList{"Sending to ann@example.com", "Sending to bob@example.org",
                                     "Can't send to bob@example.org", "Sending to cy@example.net",
                                     "2 emails sent succesfully", "1 failed"}));
    EXPECT_EQ(form().statusLabel->text(), QStringLiteral("2/1/3"));
    expectIdle();
}

TEST_F(SendRunTest, AnAddressWithALineBreakFailsAloneAndInjectsNothing)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    setList({"ann@example.com", "eve@example.com\r\nRCPT TO:<mallory@example.net>", "cy@example.net"});
    clickSend();

    const QString shown = QStringLiteral("eve@example.com\\r\\nRCPT TO:<mallory@example.net>");
    EXPECT_EQ(runLog(), (QStringList{"Sending to ann@example.com", "Sending to " + shown, "Can't send to " + shown,
                                     "Sending to cy@example.net", "2 emails sent succesfully", "1 failed"}));
    EXPECT_EQ(form().statusLabel->text(), QStringLiteral("2/1/3"));
    ASSERT_EQ(server.envelopes().size(), 2);
    EXPECT_EQ(server.envelopes()[1].rcptTo, QList<QByteArray>{"cy@example.net"});
    EXPECT_FALSE(server.transcript().contains(QStringLiteral("mallory")));
}

TEST_F(SendRunTest, ARefusedConnectionEndsTheRunWithNoRecipientTried)
{
    useServer(QString::number(testsupport::freePort()));
    setList({"ann@example.com", "bob@example.org"});
    clickSend();

    EXPECT_EQ(report(), (QStringList{"Sending EMails", "0 emails sent succesfully", "0 failed"}));
    EXPECT_EQ(runLog(), (QStringList{"0 emails sent succesfully", "0 failed"}));
    EXPECT_EQ(form().addressList.count(), 2);
    expectIdle();

    // Ended, the run leaves the program ready for the next one.
    run.prompts.clear();
    clickSend();
    EXPECT_EQ(run.prompts.texts(Kind::Question), QStringList{"Are you connected to the Internet now?"});
    EXPECT_EQ(report().count(QStringLiteral("Sending EMails")), 2);
}

TEST_F(SendRunTest, RefusesToStartWithoutConnectionServerOrList)
{
    struct Case {
        const char* what;
        bool connected;
        QString host;
        QList<QByteArray> list;
        Kind kind;
        QString text;
        QStringList display;
        bool setupShown;
    };
    const QString placeholder = QString::fromLatin1(kPlaceholderHost);
    const QList<Case> cases = {
        {"not connected", false, "127.0.0.1", {"ann@example.com"}, Kind::Information,
         "Please connect now then click the Send Email button again.", {}, false},
        {"placeholder host", true, placeholder, {"ann@example.com"}, Kind::Message,
         "You forgot to set up the mail server", {}, true},
        {"empty host", true, "", {"ann@example.com"}, Kind::Message, "You forgot to set up the mail server", {}, true},
        {"empty list", true, "127.0.0.1", {}, Kind::Warning, "List is empty", {"Sending EMails"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        form().setupWindow->hide();
        form().displayArea->clearLines();
        run.prompts.clear();
        form().setupWindow->hostEdit->setText(c.host);
        setList(c.list);
        run.prompts.answers = {c.connected};
        form().sendButton->click();

        EXPECT_EQ(run.prompts.texts(c.kind), QStringList{c.text});
        EXPECT_EQ(form().displayArea->lines(), c.display);
        EXPECT_EQ(form().setupWindow->isVisible(), c.setupShown);
        EXPECT_EQ(runLog(), QStringList{});
        EXPECT_EQ(form().statusLabel->text(), QStringLiteral("Ready"));
        expectIdle();
    }
}

TEST_F(SendRunTest, ASecondClickCancelsAfterTheTransactionInProgress)
{
    ScriptedSmtpServer server(session() + transaction("ann@example.com")
                              + QStringList{"W: 300", "S: 250 queued"} + quit());
    useServer(server.portText());
    setList({"ann@example.com", "bob@example.org", "cy@example.net"});
    // Two more clicks while the server holds its reply back: the first
    // cancels, the second finds the run still ending and starts none.
    whenSent(QStringLiteral("."), 1, [this] {
        form().sendButton->click();
        form().sendButton->click();
    });
    clickSend({true, true});

    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    EXPECT_EQ(run.prompts.texts(Kind::Question).size(), 3);
    EXPECT_EQ(report(), (QStringList{"Sending EMails", "Sending to ann@example.com", "Canceled",
                                     "1 emails sent succesfully", "0 failed"}));
    EXPECT_EQ(runLog(), (QStringList{"Sending to ann@example.com", "Canceled", "1 emails sent succesfully", "0 failed"}));
    EXPECT_EQ(form().statusLabel->text(), QStringLiteral("1/0/3"));
    expectIdle();
}

TEST_F(SendRunTest, TheAbortDropsTheTransactionWhenAnsweredYesOnly)
{
    ScriptedSmtpServer server(session() + transaction("ann@example.com") + QStringList{"W: 200", "S: 250 queued"}
                              + transaction("bob@example.org") + QStringList{"D"} + session()
                              + transaction("cy@example.net") + QStringList{"S: 250 queued"} + quit());
    useServer(server.portText());
    setList({"ann@example.com", "bob@example.org", "cy@example.net"});
    auto abort = [this] {
        EXPECT_TRUE(form().abortButton->isEnabled());
        form().abortButton->click();
    };
    whenSent(QStringLiteral("."), 1, abort); // answered No
    whenSent(QStringLiteral("."), 2, abort, 100); // answered Yes
    clickSend({false, true});

    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    EXPECT_EQ(run.prompts.texts(Kind::Question),
              (QStringList{"Are you connected to the Internet now?", "Abort mailing now?", "Abort mailing now?"}));
    EXPECT_EQ(runLog(), (QStringList{"Sending to ann@example.com", "Sending to bob@example.org",
                                     "SMTP component not ready", "Can't send to bob@example.org",
                                     "Sending to cy@example.net", "2 emails sent succesfully", "1 failed"}));
    EXPECT_EQ(form().statusLabel->text(), QStringLiteral("2/1/3"));
    expectIdle();
}

TEST_F(SendRunTest, AListLoadedDuringTheRunTakesEffectAtTheNextRecipient)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    setList({"ann@example.com", "bob@example.org"});
    const QString other = run.dir.write(QStringLiteral("other.ema"), "xi@example.com\r\nyu@example.com\r\nzo@example.com\r\n");
    whenSent(QStringLiteral("."), 1, [this, other] {
        run.prompts.files = {other};
        form().loadAddressesButton->click(); // Load
    });
    clickSend();

    QStringList recipients;
    for (const TlsSmtpd::Envelope& e : server.envelopes())
        recipients += QString::fromLatin1(e.rcptTo.join(' '));
    EXPECT_EQ(recipients, (QStringList{"ann@example.com", "yu@example.com", "zo@example.com"}));
    EXPECT_EQ(form().statusLabel->text(), QStringLiteral("3/0/3"));
}

TEST_F(SendRunTest, ClosingTheWindowEndsTheRunWithoutAnotherRecipient)
{
    ScriptedSmtpServer server(session() + transaction("ann@example.com") + QStringList{"D"});
    useServer(server.portText());
    setList({"ann@example.com", "bob@example.org"});
    whenSent(QStringLiteral("."), 1, [this] { form().close(); }, 100);
    clickSend();

    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    EXPECT_EQ(runLog(), (QStringList{"Sending to ann@example.com", "Stop", "Can't send to ann@example.com",
                                     "0 emails sent succesfully", "1 failed"}));
    EXPECT_TRUE(form().addressList.isEmpty());
    expectIdle();
}

TEST_F(SendRunTest, BodyRowsArriveWholeAndUnchanged)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    setList({"ann@example.com"});
    const QString longRow(2500, QLatin1Char('x'));
    const QString longDotRow = QLatin1Char('.') + QString(1500, QLatin1Char('y'));
    const QString exactRow(998, QLatin1Char('z'));
    // Unwrapped, so that each line is one row however wide.
    form().messageBody->setLineWrapMode(QPlainTextEdit::NoWrap);
    form().messageBody->setPlainText(".starts with a dot\n" + longRow + "\n" + longDotRow + "\n" + exactRow + "\n\nend");
    clickSend();
    form().messageBody->setPlainText(QString());
    clickSend();

    const QList<QByteArray> messages = server.messages();
    ASSERT_EQ(messages.size(), 2);
    // A row over 998 characters goes as lines of at most 998; a piece that
    // starts with "." is one shorter, for the dot put in front of it.
    const QByteArray x = longRow.toLatin1(), y = longDotRow.toLatin1();
    EXPECT_EQ(messageBody(messages[0]), ".starts with a dot\r\n" + x.left(998) + "\r\n" + x.mid(998, 998) + "\r\n"
                                            + x.mid(1996) + "\r\n" + y.left(997) + "\r\n" + y.mid(997) + "\r\n"
                                            + exactRow.toLatin1() + "\r\n\r\nend\r\n");
    EXPECT_EQ(messageBody(messages[1]), "");
}

TEST_F(SendRunTest, TheEchoClearsAFullDisplayAreaOtherLinesDoNot)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    setList({"ann@example.com"});
    for (int i = 0; i < 200; ++i)
        form().displayArea->appendLine(QStringLiteral("earlier %1").arg(i));
    clickSend();

    // "Sending EMails" made 201 lines without clearing; the greeting's echo
    // cleared them.
    const QStringList lines = form().displayArea->lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith(kEcho + "220")) << lines.first().toStdString();
    EXPECT_EQ(report(), (QStringList{"Sending to ann@example.com", "1 emails sent succesfully", "0 failed"}));
}

} // namespace

// Every session of the run is the secure one, also the one opened after a
// failed recipient; the password is asked for once and shown nowhere.
TEST_F(SendRunTest, EverySessionOfTheRunUsesStartTlsAndTheLogin)
{
    TlsSmtpd server({});
    useServer(server.portText());
    form().setupWindow->hostEdit->setText(QStringLiteral("localhost"));
    form().setupWindow->securityCombo->setCurrentText(QStringLiteral("STARTTLS"));
    form().setupWindow->userEdit->setText(testsupport::testUser());
    form().smtpClient->CaFile = testsupport::testCertificates().caFile;
    run.secrets.reachable = false;
    const QString password = testsupport::testPassword();
    run.prompts.passwords = {password};
    setList({"ann@example.com", "eve@example.com\r\nX", "cy@example.net"}); // the second fails in the client
    clickSend();

    EXPECT_EQ(report(), (QStringList{"Sending EMails", "Sending to ann@example.com", "Sending to eve@example.com\\r\\nX",
                                     "Can't send to eve@example.com\\r\\nX", "Sending to cy@example.net",
                                     "2 emails sent succesfully", "1 failed"}));
    EXPECT_EQ(run.prompts.texts(Kind::Password), QStringList{"Password for " + testsupport::testUser() + " at localhost"});
    EXPECT_EQ(echo().count(QStringLiteral("AUTH PLAIN ****")), 2);
    EXPECT_EQ(echo().filter(QStringLiteral("HELO")), QStringList{});
    ASSERT_EQ(server.envelopes().size(), 2);
    const QString transcript = server.transcript();
    EXPECT_EQ(transcript.count(QStringLiteral(">> b'STARTTLS")), 2) << transcript.toStdString();
    for (const QString& line : form().displayArea->lines())
        EXPECT_FALSE(line.contains(password));
    EXPECT_FALSE(run.log().contains(password.toLatin1()));
    run.stop();
    EXPECT_FALSE(run.dir.read("skyvane-mailer.ini").contains(password.toLatin1()));
}
