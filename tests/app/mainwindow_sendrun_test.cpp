// The send run through the main window: its buttons, controls, display
// area, progress label and setup window drive and show the run (the run
// itself is tested in sendrun_test.cpp). A real SMTP server on 127.0.0.1,
// a scripted one for held-back replies and drops.
#include "app/displayarea.h"
#include "app/formnames.h"
#include "app/mainwindow.h"
#include "app/setupwindow.h"
#include "tests/app/mailerrun.h"
#include "tests/mailing/sendrunsupport.h"
#include "tests/support/scriptedsmtpserver.h"
#include "tests/support/tlsservers.h"
#include "transport/syncsmtpcli.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace sendrunsupport;
using testsupport::ScriptedSmtpServer;
using testsupport::TlsSmtpd;
using Kind = ScriptedPrompts::Kind;

// Marks the lines of the SMTP dialogue in the display area; report() and echo() separate the two
// kinds of line by this prefix.
const QString kEcho = QStringLiteral("    ");

class MainWindowSendRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        run.start();
        formControl<QLineEdit>(form(), "fromEdit")->setText(QStringLiteral("sender@example.com"));
        formControl<QLineEdit>(form(), "signOnEdit")->setText(QStringLiteral("tester.example"));
        formControl<QLineEdit>(form(), "subjectEdit")->setText(QStringLiteral("Greetings"));
        formControl<QPlainTextEdit>(form(), "messageBody")->setPlainText(QStringLiteral("Hello,\nthis is the body."));
        formControl<DisplayArea>(form(), "displayArea")->clearLines();
        m_logLinesAtStart = logTexts(run.log()).size();
    }

    MainWindow& form() { return run.form(); }

    void useServer(const QString& port)
    {
        formControl<QLineEdit>(*form().setup(), "hostEdit")->setText(QStringLiteral("127.0.0.1"));
        formControl<QLineEdit>(*form().setup(), "portEdit")->setText(port);
    }

    void setList(const QList<QByteArray>& addresses)
    {
        form().addresses().clear();
        for (const QByteArray& a : addresses)
            form().addresses().append(a);
    }

    // Clicks "Send Emails": Yes to the connection question, then the
    // further answers in order.
    void clickSend(const QList<bool>& furtherAnswers = {})
    {
        run.prompts.answers = QList<bool>{true} + furtherAnswers;
        formControl<QToolButton>(form(), "sendButton")->click();
    }

    // The display area without the SMTP echo.
    QStringList report()
    {
        QStringList lines;
        for (const QString& line : formControl<DisplayArea>(form(), "displayArea")->lines())
            if (!line.startsWith(kEcho))
                lines.append(line);
        return named(lines);
    }

    QStringList echo()
    {
        QStringList lines;
        for (const QString& line : formControl<DisplayArea>(form(), "displayArea")->lines())
            if (line.startsWith(kEcho))
                lines.append(line.mid(kEcho.size()));
        return lines;
    }

    QStringList runLog() { return named(logTexts(run.log()).mid(m_logLinesAtStart)); }

    // A run's report is named by its path beside the program: here the
    // path gives way to "*", so that lists of lines can be compared.
    QStringList named(QStringList lines)
    {
        for (QString& line : lines)
            for (const QString& prefix : {QStringLiteral("Report: "), QStringLiteral("See the report: ")})
                if (line.startsWith(prefix + run.dir.path(QString())) && line.endsWith(QStringLiteral(".csv")))
                    line = prefix + QStringLiteral("*.csv");
        return lines;
    }

    void whenSent(const QString& command, int n, const std::function<void()>& action, int delayMs = 0)
    {
        sendrunsupport::whenSent(*form().sessionClient(), command, n, action, delayMs);
    }

    void expectIdle()
    {
        EXPECT_FALSE(form().sending());
        EXPECT_FALSE(formControl<QToolButton>(form(), "abortButton")->isEnabled());
        EXPECT_TRUE(
            formControl<QLabel>(form(), "statusLabel")->updatesEnabled()); // the last progress text gets painted
    }

    MailerRun run;
    qsizetype m_logLinesAtStart = 0;
};

TEST_F(MainWindowSendRun, SendEmailsMailsTheMessageAreaToEveryAddressOfTheList)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    const QList<QByteArray> addresses = {"ann@example.com", "bob@example.org", "cy@example.net"};
    setList(addresses);
    EXPECT_FALSE(formControl<QToolButton>(form(), "abortButton")->isEnabled());
    bool runningMeanwhile = false;
    bool abortAvailableMeanwhile = false;
    whenSent(QStringLiteral("."), 1, [&] {
        runningMeanwhile = form().sending();
        abortAvailableMeanwhile = formControl<QToolButton>(form(), "abortButton")->isEnabled();
    });
    clickSend();

    EXPECT_TRUE(runningMeanwhile);
    EXPECT_TRUE(abortAvailableMeanwhile);
    EXPECT_EQ(report(),
              (QStringList{"Sending EMails", "Sending to ann@example.com", "Sending to bob@example.org",
                           "Sending to cy@example.net", "Report: *.csv", "3 emails sent succesfully", "0 failed"}));
    EXPECT_EQ(runLog(),
              (QStringList{"Sending to ann@example.com", "Sending to bob@example.org", "Sending to cy@example.net",
                           "Report: *.csv", "3 emails sent succesfully", "0 failed"}));
    // Every line is in the widget as the command ends.
    EXPECT_EQ(formControl<DisplayArea>(form(), "displayArea")->toPlainText().split(QLatin1Char('\n')),
              formControl<DisplayArea>(form(), "displayArea")->lines());
    EXPECT_EQ(formControl<QLabel>(form(), "statusLabel")->text(), QStringLiteral("3/0/3"));
    expectIdle();
    EXPECT_EQ(echo().filter(QStringLiteral("EHLO")), QStringList{"EHLO tester.example"});

    expectAMessageForEachAlone(server, addresses);
}

TEST_F(MainWindowSendRun, TheCountLinesAreInViewWhenTheRunEnds)
{
    // Nearly full: the echo of this run clears the area on its way.
    QStringList earlier;
    for (qsizetype i = 0; i < DisplayArea::kRollingLimit - 2; ++i)
        earlier.append(QStringLiteral("earlier line"));
    formControl<DisplayArea>(form(), "displayArea")->appendLines(earlier);
    formControl<DisplayArea>(form(), "displayArea")->showNow();
    // Room for a few lines whatever the font, so that "in view" means with
    // the lines before them.
    formControl<DisplayArea>(form(), "displayArea")
        ->setMinimumHeight(6 * formControl<DisplayArea>(form(), "displayArea")->fontMetrics().lineSpacing());
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    setList({"ann@example.com", "bob@example.org", "cy@example.net"});
    clickSend();
    // Whatever the server still sends until it has closed the connection.
    const QDeadlineTimer deadline(5000);
    while (form().sessionClient()->Connected() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    QCoreApplication::processEvents();

    const QStringList counts = {"3 emails sent succesfully", "0 failed"};
    const QStringList lines = formControl<DisplayArea>(form(), "displayArea")->lines();
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines.mid(lines.size() - 2), counts);
    EXPECT_TRUE(lines[lines.size() - 3].startsWith("Report: ")) << lines[lines.size() - 3].toStdString();
    EXPECT_TRUE(lines[lines.size() - 4].startsWith(kEcho + "221")) << lines[lines.size() - 4].toStdString();

    DisplayArea* area = formControl<DisplayArea>(form(), "displayArea");
    // The last lines reach the widget within its show delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return area->toPlainText().endsWith(counts.join(QLatin1Char('\n'))); }, 2000));
    area->grab(); // laid out as on the screen
    const QScrollBar* bar = area->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    const QTextBlock lastShown = area->cursorForPosition(QPoint(1, area->viewport()->height() - 1)).block();
    ASSERT_TRUE(lastShown.isValid());
    EXPECT_EQ(lastShown.text(), counts[1]);
    EXPECT_TRUE(area->cursorForPosition(QPoint(1, 1)).block().blockNumber() < lastShown.blockNumber());
}

// The last line the display area shows, once it is laid out as on the screen.
QString lastLineInView(DisplayArea& area)
{
    area.showNow();
    area.grab();
    const QScrollBar* bar = area.verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    return area.cursorForPosition(QPoint(1, area.viewport()->height() - 1)).block().text();
}

// Nothing listening, or a wrong password: nobody was tried, and the window
// says why in a box and keeps the reason in view under the counts.
TEST_F(MainWindowSendRun, ASessionThatCannotBeOpenedSaysWhyInABoxAndInView)
{
    const struct {
        const char* what;
        std::function<std::unique_ptr<TlsSmtpd>()> serve; // none: nothing listens
        QString reasonStart;
    } cases[] = {
        {"nothing listening", nullptr, "500 Connection refused (Winsock error #10061)"},
        {"a wrong password", [] { return std::make_unique<TlsSmtpd>(TlsSmtpd::Options{}); }, "535 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run.prompts.clear();
        formControl<DisplayArea>(form(), "displayArea")->clearLines();
        const qsizetype logLines = logTexts(run.log()).size();
        const std::unique_ptr<TlsSmtpd> server = c.serve ? c.serve() : nullptr;
        if (server) {
            useServer(server->portText());
            formControl<QLineEdit>(*form().setup(), "hostEdit")->setText(QStringLiteral("localhost"));
            formControl<QComboBox>(*form().setup(), "securityCombo")->setCurrentText(QStringLiteral("STARTTLS"));
            formControl<QLineEdit>(*form().setup(), "userEdit")->setText(testsupport::testUser());
            form().sessionClient()->CaFile = testsupport::testCertificates().caFile;
            run.secrets.reachable = false;
            run.prompts.passwords = {QStringLiteral("not the password")};
        } else {
            useServer(QString::number(testsupport::freePort()));
        }
        setList({"ann@example.com", "bob@example.org", "cy@example.net"});
        clickSend();

        const QStringList boxes = run.prompts.texts(Kind::Message);
        ASSERT_EQ(boxes.size(), 1);
        const QString reason = boxes[0].mid(QStringLiteral("No message was sent: ").size());
        EXPECT_TRUE(boxes[0].startsWith("No message was sent: " + c.reasonStart)) << boxes[0].toStdString();
        const QStringList lines = report();
        ASSERT_GE(lines.size(), 4);
        EXPECT_EQ(lines.mid(lines.size() - 4),
                  (QStringList{reason, "0 emails sent succesfully", "0 failed", boxes[0]}));
        EXPECT_EQ(lastLineInView(*formControl<DisplayArea>(form(), "displayArea")), boxes[0]);
        // The log keeps the run's own lines.
        EXPECT_EQ(named(logTexts(run.log()).mid(logLines)),
                  (QStringList{reason, "0 emails sent succesfully", "0 failed"}));
        EXPECT_EQ(formControl<QLabel>(form(), "statusLabel")->text(), QStringLiteral("Failed: 0/0/3"));
        expectIdle();
    }
}

// Failures: the counts, and under them the report, are the last lines in view.
TEST_F(MainWindowSendRun, AfterFailuresTheReportIsNamedUnderTheCountsInView)
{
    ScriptedSmtpServer server(session() + transaction("ann@example.com")
                              + QStringList{"S: 250 queued", "C: MAIL FROM:<sender@example.com>", "S: 250 ok",
                                            "C: RCPT TO:<bob@example.org>", "S: 550 no such user", "C: QUIT", "D"}
                              + session() + quit());
    useServer(server.portText());
    setList({"ann@example.com", "bob@example.org"});
    clickSend();
    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();

    const QStringList lines = report();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.mid(lines.size() - 3, 2), (QStringList{"1 emails sent succesfully", "1 failed"}));
    EXPECT_EQ(lines.last(), "See the report: *.csv");
    EXPECT_EQ(lastLineInView(*formControl<DisplayArea>(form(), "displayArea")),
              formControl<DisplayArea>(form(), "displayArea")->lines().last());
    EXPECT_EQ(run.prompts.texts(Kind::Message), QStringList{});
    expectIdle();
}

TEST_F(MainWindowSendRun, TheProgressLabelShowsTheListsWidestCaptionWholeAndTellsItsCaption)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    QList<QByteArray> addresses;
    for (int i = 0; i < 50000; ++i)
        addresses.append("a" + QByteArray::number(i) + "@example.com");
    setList(addresses);
    QLabel* label = formControl<QLabel>(form(), "statusLabel");
    const int widest = label->fontMetrics().horizontalAdvance(QStringLiteral("50000/50000/50000"));
    QList<int> roomAtEachStep;
    auto measure = [&] { roomAtEachStep.append(label->contentsRect().width() - 2 * label->margin()); };
    whenSent(QStringLiteral("."), 1, measure);
    whenSent(QStringLiteral("."), 2, measure);
    whenSent(QStringLiteral("."), 3, [&] {
        measure();
        formControl<QToolButton>(form(), "sendButton")->click(); // stops the run after this recipient
    });
    clickSend({true});
    measure();

    EXPECT_EQ(report().mid(report().size() - 4),
              (QStringList{"Canceled", "Report: *.csv", "3 emails sent succesfully", "0 failed"}));
    ASSERT_EQ(roomAtEachStep.size(), 4);
    for (int room : roomAtEachStep)
        EXPECT_GE(room, widest);
    EXPECT_EQ(label->text(), QStringLiteral("3/0/50000"));
    EXPECT_EQ(label->accessibleDescription(), label->text());
    EXPECT_EQ(label->accessibleName(), QStringLiteral("Status"));
    expectIdle();
}

TEST_F(MainWindowSendRun, AHostNotSetUpShowsTheSetupWindow)
{
    form().setup()->hide();
    formControl<QLineEdit>(*form().setup(), "hostEdit")->setText(QString::fromLatin1(kPlaceholderHost));
    setList({"ann@example.com"});
    clickSend();

    EXPECT_EQ(run.prompts.texts(Kind::Message), QStringList{"You forgot to set up the mail server"});
    EXPECT_TRUE(form().setup()->isVisible());
    EXPECT_EQ(formControl<DisplayArea>(form(), "displayArea")->lines(), QStringList{});
    EXPECT_EQ(formControl<QLabel>(form(), "statusLabel")->text(), QStringLiteral("Ready"));
    expectIdle();
}

TEST_F(MainWindowSendRun, ASecondClickCancelsAfterTheTransactionInProgress)
{
    ScriptedSmtpServer server(session() + transaction("ann@example.com") + QStringList{"W: 300", "S: 250 queued"}
                              + quit());
    useServer(server.portText());
    setList({"ann@example.com", "bob@example.org", "cy@example.net"});
    // Two more clicks while the server holds its reply back: the first
    // cancels, the second finds the run still ending and starts none.
    whenSent(QStringLiteral("."), 1, [this] {
        formControl<QToolButton>(form(), "sendButton")->click();
        formControl<QToolButton>(form(), "sendButton")->click();
    });
    clickSend({true, true});

    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    EXPECT_EQ(run.prompts.texts(Kind::Question).size(), 3);
    EXPECT_EQ(report(),
              (QStringList{"Sending EMails", "Sending to ann@example.com", "Canceled", "Report: *.csv",
                           "1 emails sent succesfully", "0 failed"}));
    EXPECT_EQ(runLog(),
              (QStringList{"Sending to ann@example.com", "Canceled", "Report: *.csv", "1 emails sent succesfully",
                           "0 failed"}));
    EXPECT_EQ(formControl<QLabel>(form(), "statusLabel")->text(), QStringLiteral("1/0/3"));
    expectIdle();
}

TEST_F(MainWindowSendRun, TheAbortDropsTheTransactionWhenAnsweredYesOnly)
{
    ScriptedSmtpServer server(session() + transaction("ann@example.com") + QStringList{"W: 200", "S: 250 queued"}
                              + transaction("bob@example.org") + QStringList{"D"} + session()
                              + transaction("cy@example.net") + QStringList{"S: 250 queued"} + quit());
    useServer(server.portText());
    setList({"ann@example.com", "bob@example.org", "cy@example.net"});
    auto abort = [this] {
        EXPECT_TRUE(formControl<QToolButton>(form(), "abortButton")->isEnabled());
        formControl<QToolButton>(form(), "abortButton")->click();
    };
    whenSent(QStringLiteral("."), 1, abort);      // answered No
    whenSent(QStringLiteral("."), 2, abort, 100); // answered Yes
    clickSend({false, true});

    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    EXPECT_EQ(run.prompts.texts(Kind::Question),
              (QStringList{"Are you connected to the Internet now?", "Abort mailing now?", "Abort mailing now?"}));
    EXPECT_EQ(runLog(),
              (QStringList{"Sending to ann@example.com", "Sending to bob@example.org", "SMTP component not ready",
                           "Can't send to bob@example.org", "500 Interrupted system call (Winsock error #10004)",
                           "Sending to cy@example.net", "Report: *.csv", "2 emails sent succesfully", "1 failed"}));
    EXPECT_EQ(formControl<QLabel>(form(), "statusLabel")->text(), QStringLiteral("2/1/3"));
    expectIdle();
}

TEST_F(MainWindowSendRun, AListLoadedDuringTheRunTakesEffectAtTheNextRecipient)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    setList({"ann@example.com", "bob@example.org"});
    const QString other = run.dir.write(QStringLiteral("other.ema"),
                                        "xi@example.com\r\nyu@example.com\r\nzo@example.com\r\n");
    whenSent(QStringLiteral("."), 1, [this, other] {
        run.prompts.files = {other};
        formControl<QToolButton>(form(), "loadAddressesButton")->click(); // Load
    });
    clickSend();

    QStringList recipients;
    for (const TlsSmtpd::Envelope& e : server.envelopes())
        recipients += QString::fromLatin1(e.rcptTo.join(' '));
    EXPECT_EQ(recipients, (QStringList{"ann@example.com", "yu@example.com", "zo@example.com"}));
    EXPECT_EQ(formControl<QLabel>(form(), "statusLabel")->text(), QStringLiteral("3/0/3"));
}

// Closes the window as the client sends the end line "." of the n-th
// message: the transaction is surely in flight.
void closeWhenDataEnds(MainWindow& form, int n)
{
    TCustomSmtpClient& client = *form.sessionClient();
    client.OnCommand = [&form, previous = client.OnCommand, n, seen = 0](TCustomSmtpClient* sender,
                                                                         const QString& msg) mutable {
        previous(sender, msg);
        if (msg == QLatin1String(".") && ++seen == n)
            form.close();
    };
}

// The message in flight is delivered and counted sent; no further recipient
// follows, and the window closes once the run has ended, "Stop" last.
TEST_F(MainWindowSendRun, ClosingTheWindowEndsTheRunWithoutAnotherRecipient)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    setList({"ann@example.com", "bob@example.org", "cy@example.net"});
    formControl<QLineEdit>(form(), "signOnEdit")->setText(QStringLiteral("changed during the run"));
    bool closedSignal = false;
    QObject::connect(&form(), &MainWindow::closed, [&] { closedSignal = true; });
    closeWhenDataEnds(form(), 1);
    clickSend();

    EXPECT_EQ(
        runLog(),
        (QStringList{"Sending to ann@example.com", "Report: *.csv", "1 emails sent succesfully", "0 failed", "Stop"}));
    expectAMessageForEachAlone(server, {"ann@example.com"});
    EXPECT_TRUE(closedSignal);
    EXPECT_FALSE(form().isVisible());
    EXPECT_TRUE(form().addresses().isEmpty());
    expectIdle();
    EXPECT_TRUE(run.dir.read(QStringLiteral("skyvane-mailer.ini")).contains("changed during the run"));
}

// The transaction in flight counts by what the server answered: refused, it
// is a failure, and no new session is opened for the next recipient.
TEST_F(MainWindowSendRun, ARecipientRefusedWhileTheWindowClosesCountsFailed)
{
    ScriptedSmtpServer server(session() + transaction("ann@example.com")
                              + QStringList{"S: 554 refused", "C: QUIT", "D"});
    useServer(server.portText());
    setList({"ann@example.com", "bob@example.org"});
    closeWhenDataEnds(form(), 1);
    clickSend();

    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    EXPECT_EQ(runLog(),
              (QStringList{"Sending to ann@example.com", "Can't send to ann@example.com", "554 refused",
                           "Report: *.csv", "0 emails sent succesfully", "1 failed", "Stop"}));
    EXPECT_FALSE(form().isVisible());
    expectIdle();
}

// The log on a full disk (here a log beyond the size this process may
// write): the run goes to its normal end, QUIT and the count lines
// included, and the failure is reported once for the whole run.
TEST_F(MainWindowSendRun, ALogThatCannotBeWrittenDoesNotStopTheRun)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    run.dir.write("skyvane-mailer.log", QByteArray(128 * 1024, 'x')); // closed since the first show
    const QList<QByteArray> addresses = {"ann@example.com", "bob@example.org", "cy@example.net"};
    setList(addresses);
    {
        testsupport::FileSizeLimit limit(64 * 1024);
        clickSend();
    }

    EXPECT_EQ(report(),
              (QStringList{"Sending EMails", "Sending to ann@example.com", "Sending to bob@example.org",
                           "Sending to cy@example.net", "Report: *.csv", "3 emails sent succesfully", "0 failed"}));
    EXPECT_EQ(echo().filter(QStringLiteral("QUIT")), QStringList{"QUIT"});
    expectAMessageForEachAlone(server, addresses);
    expectIdle();
    EXPECT_EQ(run.prompts.texts(Kind::Message),
              QStringList{"Cannot write to the log file " + run.programFile("log") + ": File too large"});
}

TEST_F(MainWindowSendRun, TheEchoClearsAFullDisplayAreaOtherLinesDoNot)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    setList({"ann@example.com"});
    for (int i = 0; i < 200; ++i)
        formControl<DisplayArea>(form(), "displayArea")->appendLine(QStringLiteral("earlier %1").arg(i));
    clickSend();

    // "Sending EMails" made 201 lines without clearing; the greeting's echo
    // cleared them.
    const QStringList lines = formControl<DisplayArea>(form(), "displayArea")->lines();
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().startsWith(kEcho + "220")) << lines.first().toStdString();
    EXPECT_EQ(report(),
              (QStringList{"Sending to ann@example.com", "Report: *.csv", "1 emails sent succesfully", "0 failed"}));
}

} // namespace

// Every session of the run is the secure one, also the one opened after a
// failed recipient; the password is asked for once and shown nowhere.
TEST_F(MainWindowSendRun, EverySessionOfTheRunUsesStartTlsAndTheLogin)
{
    TlsSmtpd server({});
    useServer(server.portText());
    formControl<QLineEdit>(*form().setup(), "hostEdit")->setText(QStringLiteral("localhost"));
    formControl<QComboBox>(*form().setup(), "securityCombo")->setCurrentText(QStringLiteral("STARTTLS"));
    formControl<QLineEdit>(*form().setup(), "userEdit")->setText(testsupport::testUser());
    form().sessionClient()->CaFile = testsupport::testCertificates().caFile;
    run.secrets.reachable = false;
    const QString password = testsupport::testPassword();
    run.prompts.passwords = {password};
    setList({"ann@example.com", "eve@example.com\r\nX", "cy@example.net"}); // the second fails in the client
    clickSend();

    EXPECT_EQ(report(),
              (QStringList{"Sending EMails", "Sending to ann@example.com", "Sending to eve@example.com\\r\\nX",
                           "Can't send to eve@example.com\\r\\nX: not an e-mail address", "Sending to cy@example.net",
                           "Report: *.csv", "2 emails sent succesfully", "1 failed", "See the report: *.csv"}));
    EXPECT_EQ(run.prompts.texts(Kind::Password),
              QStringList{"Password for " + testsupport::testUser() + " at localhost"});
    EXPECT_EQ(echo().count(QStringLiteral("AUTH PLAIN ****")), 2);
    EXPECT_EQ(echo().filter(QStringLiteral("HELO")), QStringList{});
    ASSERT_EQ(server.envelopes().size(), 2);
    const QString transcript = server.transcript();
    EXPECT_EQ(transcript.count(QStringLiteral(">> b'STARTTLS")), 2) << transcript.toStdString();
    for (const QString& line : formControl<DisplayArea>(form(), "displayArea")->lines())
        EXPECT_FALSE(line.contains(password));
    EXPECT_FALSE(run.log().contains(password.toLatin1()));
    run.stop();
    EXPECT_FALSE(run.dir.read("skyvane-mailer.ini").contains(password.toLatin1()));
}

// The lines of a run, its failures' among them, reach the display area's
// widget in bursts (at most one edit of the document every
// DisplayArea::kShowDelayMs) and every one of them by the run's end.
TEST_F(MainWindowSendRun, TheRunsLinesReachTheDisplayInBursts)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    QList<QByteArray> list;
    for (int i = 0; i < 40; ++i)
        list.append(i % 2 == 0 ? "user" + QByteArray::number(i) + "@example.com"
                               : "bad" + QByteArray::number(i) + "@example.com\r\nX"); // fails in the client
    setList(list);
    DisplayArea& area = *formControl<DisplayArea>(form(), "displayArea");
    const QSignalSpy changes(area.document(), &QTextDocument::contentsChange);
    QElapsedTimer clock;
    clock.start();
    clickSend();
    const qint64 elapsed = clock.elapsed();

    EXPECT_EQ(runLog().filter(QStringLiteral("Can't send to")).size(), 20); // the echo cleared the display
    EXPECT_EQ(area.toPlainText().split(QLatin1Char('\n')), area.lines());
    EXPECT_GE(changes.size(), 1);
    EXPECT_LE(changes.size(), elapsed / DisplayArea::kShowDelayMs + 2) << elapsed << " ms";
}
