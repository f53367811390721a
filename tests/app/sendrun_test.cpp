// The send run without a window: a fake view of it, a real SMTP server on
// 127.0.0.1 for what it does, a scripted one for refusals, held-back
// replies and drops.
#include "app/activitylog.h"
#include "app/addresslist.h"
#include "app/sendrun.h"
#include "app/setupwindow.h"
#include "platform/application.h"
#include "tests/app/sendrunsupport.h"
#include "tests/support/scriptedsmtpserver.h"
#include "tests/support/testsupport.h"
#include "tests/support/tlsservers.h"
#include "transport/syncsmtpcli.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <optional>
#include <gtest/gtest.h>

namespace {

using namespace sendrunsupport;
using testsupport::ScriptedSmtpServer;
using testsupport::TlsSmtpd;
using Kind = ScriptedPrompts::Kind;

// Every line the run passes to displayRolling() must start with these four spaces. FakeWindow
// checks the prefix and cuts it off, so the tests compare bare protocol lines such as "QUIT" or
// "EHLO tester.example".
const QString kEcho = QStringLiteral("    ");

// The window as the run sees it: its fields, and a record of what the run
// showed.
class FakeWindow : public SendRunWindow {
public:
    TAddressList list;
    QString from = QStringLiteral("sender@example.com");
    QString subjectText = QStringLiteral("Greetings");
    QString signOnText = QStringLiteral("tester");
    QStringList rows = {QStringLiteral("Hello,"), QStringLiteral("this is the body.")};
    QString hostText = QStringLiteral("127.0.0.1");
    QString port;
    bool passwordGiven = true; // false: the password box is cancelled

    QStringList report;     // display()
    QStringList echo;       // displayRolling()
    QStringList progress;   // every progress text
    QList<bool> abortStates; // every change of the abort command
    QList<bool> abortAtProgress; // whether it was available at each progress text
    bool abortEnabled = false;
    bool progressOpen = false;
    int setupShown = 0;
    int serverSettingsApplied = 0;
    int bodyRowsRead = 0;

    // Replaces the whole list, also in the middle of a run. The run goes on by position, so after
    // the first recipient it takes the second address of the new list, not its first.
    void setList(const QList<QByteArray>& addresses)
    {
        list.clear();
        for (const QByteArray& a : addresses)
            list.append(a);
    }

    qsizetype addressCount() override { return list.count(); }
    QString address(qsizetype index) override { return QString::fromLatin1(list.view(index)); }
    QString fromAddress() override { return from; }
    QString subject() override { return subjectText; }
    QString signOn() override { return signOnText; }
    QStringList bodyRows() override
    {
        ++bodyRowsRead;
        return rows;
    }
    QString host() override { return hostText; }
    bool applyServerSettings(TCustomSmtpClient& client) override
    {
        ++serverSettingsApplied;
        client.Host = hostText;
        client.Port = port;
        return passwordGiven;
    }
    void showSetup() override { ++setupShown; }
    void display(const QString& line) override { report.append(line); }
    void displayRolling(const QString& line) override
    {
        EXPECT_TRUE(line.startsWith(kEcho)) << line.toStdString();
        echo.append(line.mid(kEcho.size()));
    }
    void beginProgress() override
    {
        EXPECT_FALSE(progressOpen);
        progressOpen = true;
    }
    void showProgress(const QString& text) override
    {
        EXPECT_TRUE(progressOpen);
        progress.append(text);
        abortAtProgress.append(abortEnabled);
    }
    void endProgress() override
    {
        EXPECT_TRUE(progressOpen);
        progressOpen = false;
    }
    void enableAbort(bool enabled) override
    {
        if (enabled != abortEnabled)
            abortStates.append(enabled);
        abortEnabled = enabled;
    }
};

class SendRunTest : public ::testing::Test {
protected:
    SendRunTest() { log.setFileName(dir.path(QStringLiteral("run.log"))); }
    ~SendRunTest() override { Application::setTerminating(false); }

    // Must come before sendEmails(): the port reaches the client only through
    // applyServerSettings(), which the run calls when it opens a session.
    void useServer(const QString& port) { window.port = port; }

    // "Send Emails": Yes to the connection question, then the further
    // answers in order.
    void sendEmails(const QList<bool>& furtherAnswers = {})
    {
        // Replaces whatever answers were left from an earlier run. The further answers serve
        // questions asked while the run is under way, such as those of a nested run.sendEmails()
        // or of the abort. Answers to the resume question are not among them: a test puts those in
        // prompts.choices.
        prompts.answers = QList<bool>{true} + furtherAnswers;
        run.sendEmails();
    }

    QStringList logged() { return logTexts(dir.read(QStringLiteral("run.log"))); }

    // Idle as a run leaves it, also the progress caption painted again.
    void expectIdle()
    {
        // Every way out of a run has to pass this: finished, cancelled, refused at the start, no
        // session, or the program ending. A flag left set would block the next run, and a log left
        // open would keep its file.
        EXPECT_FALSE(run.running());
        EXPECT_FALSE(window.abortEnabled);
        EXPECT_FALSE(window.progressOpen);
        EXPECT_FALSE(log.isOpen());
    }

    // Declared first and therefore destroyed last: the folder outlives the log and the run that
    // write into it.
    testsupport::TempFolder dir;
    testsupport::ScopedPrompts prompts;
    // A log that cannot be written adds its failure to the displayed lines, so it turns up as an
    // extra line in the comparisons of window.report instead of passing unseen.
    ActivityLog log{[this](const QString& failure) { window.report.append(failure); }};
    TSyncSmtpCli client;
    FakeWindow window;
    // Built from the three members above, so it must stay below them: it is then created after
    // them and destroyed before them.
    SendRun run{window, client, log};
};

TEST_F(SendRunTest, EveryRecipientGetsAMessageOfItsOwnOnOneSession)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    const QList<QByteArray> addresses = {"ann@example.com", "bob@example.org", "cy@example.net"};
    window.setList(addresses);
    sendEmails();

    EXPECT_EQ(window.report, (QStringList{"Sending EMails", "Sending to ann@example.com", "Sending to bob@example.org",
                                          "Sending to cy@example.net", "3 emails sent succesfully", "0 failed"}));
    EXPECT_EQ(logged(), (QStringList{"Sending to ann@example.com", "Sending to bob@example.org",
                                     "Sending to cy@example.net", "3 emails sent succesfully", "0 failed"}));
    EXPECT_EQ(window.progress, (QStringList{"1/0/3", "2/0/3", "3/0/3"}));
    EXPECT_EQ(window.abortStates, (QList<bool>{true, false}));
    EXPECT_EQ(window.abortAtProgress, (QList<bool>{true, true, true}));
    expectIdle();
    EXPECT_EQ(prompts.allTexts(), QStringList{"Are you connected to the Internet now?"});
    EXPECT_EQ(window.echo.filter(QStringLiteral("HELO")), QStringList{"HELO tester"});
    EXPECT_EQ(window.echo.filter(QStringLiteral("MAIL FROM")).size(), 3);
    EXPECT_TRUE(window.echo.contains(QStringLiteral("QUIT")));
    EXPECT_EQ(window.serverSettingsApplied, 1);
    EXPECT_EQ(window.bodyRowsRead, 3); // once per message

    expectAMessageForEachAlone(server, addresses);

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
    window.setList({"ann@example.com", "bob@example.org", "cy@example.net"});
    sendEmails();

    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    EXPECT_EQ(window.report, (QStringList{"Sending EMails", "Sending to ann@example.com", "Sending to bob@example.org",
                                          "Can't send to bob@example.org", "Sending to cy@example.net",
                                          "2 emails sent succesfully", "1 failed"}));
    EXPECT_EQ(logged(), (QStringList{"Sending to ann@example.com", "Sending to bob@example.org",
                                     "Can't send to bob@example.org", "Sending to cy@example.net",
                                     "2 emails sent succesfully", "1 failed"}));
    EXPECT_EQ(window.progress, (QStringList{"1/0/3", "1/1/3", "2/1/3"}));
    // Disabled with the QUIT after the failed recipient, for the rest of the run.
    EXPECT_EQ(window.abortStates, (QList<bool>{true, false}));
    EXPECT_EQ(window.abortAtProgress, (QList<bool>{true, false, false}));
    EXPECT_EQ(window.serverSettingsApplied, 2); // before every session
    expectIdle();
}

TEST_F(SendRunTest, AnAddressWithALineBreakFailsAloneAndInjectsNothing)
{
    struct Case {
        QByteArray address;
        QString shown;
    };
    const QList<Case> cases = {
        {"eve@example.com\r\nRCPT TO:<mallory@example.net>", "eve@example.com\\r\\nRCPT TO:<mallory@example.net>"},
        {"eve@example.com\nRCPT TO:<mallory@example.net>", "eve@example.com\\nRCPT TO:<mallory@example.net>"},
        {"eve@example.com\rRCPT TO:<mallory@example.net>", "eve@example.com\\rRCPT TO:<mallory@example.net>"},
    };
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        QFile::remove(dir.path(QStringLiteral("run.log")));
        window.report.clear();
        window.setList({"ann@example.com", c.address, "cy@example.net"});
        sendEmails();

        const QStringList expected = {"Sending to ann@example.com", "Sending to " + c.shown, "Can't send to " + c.shown,
                                      "Sending to cy@example.net", "2 emails sent succesfully", "1 failed"};
        EXPECT_EQ(logged(), expected);
        EXPECT_EQ(window.report.mid(1), expected);
        EXPECT_EQ(window.progress.last(), QStringLiteral("2/1/3"));
        expectIdle();
    }
    const QList<TlsSmtpd::Envelope> envelopes = server.envelopes();
    ASSERT_EQ(envelopes.size(), 2 * cases.size());
    for (const TlsSmtpd::Envelope& e : envelopes)
        EXPECT_EQ(e.rcptTo.size(), 1);
    EXPECT_FALSE(server.transcript().contains(QStringLiteral("mallory")));
}

TEST_F(SendRunTest, ASessionThatCannotBeOpenedEndsTheRunWithNoRecipientTried)
{
    struct Case {
        const char* what;
        QStringList dialogue; // empty: nothing listens on the port
        bool passwordGiven;
    };
    const QList<Case> cases = {
        {"refused connection", {}, true},
        {"closed before the greeting", {"X"}, true},
        {"greeting refused", {"S: 554 no service here", "D"}, true},
        {"password box cancelled", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dir.path(QStringLiteral("run.log")));
        window.report.clear();
        window.progress.clear();
        prompts.clear();
        std::optional<ScriptedSmtpServer> server;
        if (c.dialogue.isEmpty()) {
            useServer(QString::number(testsupport::freePort()));
        } else {
            server.emplace(c.dialogue);
            useServer(server->portText());
        }
        window.passwordGiven = c.passwordGiven;
        window.setList({"ann@example.com", "bob@example.org"});
        sendEmails();

        if (server) {
            EXPECT_TRUE(server->waitForFinished()) << server->failure().toStdString();
        }
        EXPECT_EQ(window.report, (QStringList{"Sending EMails", "0 emails sent succesfully", "0 failed"}));
        EXPECT_EQ(logged(), (QStringList{"0 emails sent succesfully", "0 failed"}));
        EXPECT_EQ(window.progress, QStringList{});
        EXPECT_EQ(window.list.count(), 2);
        expectIdle();

        // Ended, the run leaves the program ready for the next one.
        prompts.clear();
        prompts.answers = {false};
        run.sendEmails();
        EXPECT_EQ(prompts.texts(Kind::Question), QStringList{"Are you connected to the Internet now?"});
    }
}

// Goes through the checks in the order the run makes them: connection, server, list. Each refusal
// must name its reason in one message box and leave before the server settings are read, so that
// nothing is sent and no password is asked for.
TEST_F(SendRunTest, RefusesToStartWithoutConnectionServerOrList)
{
    struct Case {
        const char* what;
        bool connected;
        QString host;
        QList<QByteArray> list;
        Kind kind;
        QString text;
        QStringList report;
        int setupShown;
    };
    const QString placeholder = QString::fromLatin1(kPlaceholderHost);
    const QList<Case> cases = {
        {"not connected", false, "127.0.0.1", {"ann@example.com"}, Kind::Information,
         "Please connect now then click the Send Email button again.", {}, 0},
        {"placeholder host", true, placeholder, {"ann@example.com"}, Kind::Message,
         "You forgot to set up the mail server", {}, 1},
        {"empty host", true, "", {"ann@example.com"}, Kind::Message, "You forgot to set up the mail server", {}, 1},
        {"empty list", true, "127.0.0.1", {}, Kind::Warning, "List is empty", {"Sending EMails"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Assigns fresh values to the same object, which the run goes on using, and so clears the
        // fields and all the records in one step. Anything a case needs must be set after this
        // line.
        window = FakeWindow();
        prompts.clear();
        window.hostText = c.host;
        window.setList(c.list);
        // Set directly instead of through sendEmails(), which would answer Yes to the connection
        // question in each case.
        prompts.answers = {c.connected};
        run.sendEmails();

        EXPECT_EQ(prompts.texts(c.kind), QStringList{c.text});
        // The connection question and the one refusal. A third text would mean that the run went
        // on to a further check after refusing.
        EXPECT_EQ(prompts.allTexts().size(), 2);
        EXPECT_EQ(window.report, c.report);
        EXPECT_EQ(window.setupShown, c.setupShown);
        EXPECT_EQ(window.serverSettingsApplied, 0);
        EXPECT_EQ(window.progress, QStringList{});
        // Only the empty list is found after "Sending EMails" has been shown and the abort command
        // switched on, so only that case has to switch it off again. The other three must not
        // touch it.
        const QList<bool> abortStates = c.report.isEmpty() ? QList<bool>{} : QList<bool>{true, false};
        EXPECT_EQ(window.abortStates, abortStates);
        EXPECT_EQ(logged(), QStringList{});
        expectIdle();
    }
}

TEST_F(SendRunTest, ASecondSendCancelsAfterTheTransactionInProgress)
{
    ScriptedSmtpServer server(session() + transaction("ann@example.com")
                              + QStringList{"W: 300", "S: 250 queued"} + quit());
    useServer(server.portText());
    window.setList({"ann@example.com", "bob@example.org", "cy@example.net"});
    // Two more while the server holds its reply back: the first cancels,
    // the second finds the run still ending and starts none.
    bool runningMeanwhile = false;
    whenSent(client, QStringLiteral("."), 1, [this, &runningMeanwhile] {
        run.sendEmails();
        run.sendEmails();
        runningMeanwhile = run.running();
    });
    sendEmails({true, true});

    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    EXPECT_TRUE(runningMeanwhile);
    EXPECT_EQ(prompts.texts(Kind::Question).size(), 3);
    EXPECT_EQ(window.report, (QStringList{"Sending EMails", "Sending to ann@example.com", "Canceled",
                                          "1 emails sent succesfully", "0 failed"}));
    EXPECT_EQ(logged(), (QStringList{"Sending to ann@example.com", "Canceled", "1 emails sent succesfully", "0 failed"}));
    EXPECT_EQ(window.progress, QStringList{"1/0/3"});
    expectIdle();
}

TEST_F(SendRunTest, ASecondSendAnsweredNoLeavesTheRunAlone)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    window.setList({"ann@example.com", "bob@example.org"});
    whenSent(client, QStringLiteral("."), 1, [this] { run.sendEmails(); });
    sendEmails({false});

    EXPECT_EQ(prompts.texts(Kind::Information), QStringList{"Please connect now then click the Send Email button again."});
    EXPECT_EQ(logged(), (QStringList{"Sending to ann@example.com", "Sending to bob@example.org",
                                     "2 emails sent succesfully", "0 failed"}));
    EXPECT_EQ(server.envelopes().size(), 2);
    expectIdle();
}

TEST_F(SendRunTest, TheAbortDropsTheTransactionWhenAnsweredYesOnly)
{
    ScriptedSmtpServer server(session() + transaction("ann@example.com") + QStringList{"W: 200", "S: 250 queued"}
                              + transaction("bob@example.org") + QStringList{"D"} + session()
                              + transaction("cy@example.net") + QStringList{"S: 250 queued"} + quit());
    useServer(server.portText());
    window.setList({"ann@example.com", "bob@example.org", "cy@example.net"});
    QList<bool> abortAvailable;
    auto abort = [this, &abortAvailable] {
        abortAvailable.append(window.abortEnabled);
        run.abortTransaction();
    };
    whenSent(client, QStringLiteral("."), 1, abort);      // answered No
    whenSent(client, QStringLiteral("."), 2, abort, 100); // answered Yes
    sendEmails({false, true});

    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    EXPECT_EQ(abortAvailable, (QList<bool>{true, true}));
    EXPECT_EQ(prompts.texts(Kind::Question),
              (QStringList{"Are you connected to the Internet now?", "Abort mailing now?", "Abort mailing now?"}));
    // QUIT is refused in the middle of the transaction; that is logged.
    EXPECT_EQ(logged(), (QStringList{"Sending to ann@example.com", "Sending to bob@example.org",
                                     "SMTP component not ready", "Can't send to bob@example.org",
                                     "Sending to cy@example.net", "2 emails sent succesfully", "1 failed"}));
    EXPECT_EQ(window.progress, (QStringList{"1/0/3", "1/1/3", "2/1/3"}));
    EXPECT_EQ(window.abortAtProgress, (QList<bool>{true, false, false}));
    expectIdle();
}

TEST_F(SendRunTest, AListReplacedDuringTheRunTakesEffectAtTheNextRecipient)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    window.setList({"ann@example.com", "bob@example.org"});
    whenSent(client, QStringLiteral("."), 1,
             [this] { window.setList({"xi@example.com", "yu@example.com", "zo@example.com"}); });
    sendEmails();

    QStringList recipients;
    for (const TlsSmtpd::Envelope& e : server.envelopes())
        recipients += QString::fromLatin1(e.rcptTo.join(' '));
    EXPECT_EQ(recipients, (QStringList{"ann@example.com", "yu@example.com", "zo@example.com"}));
    EXPECT_EQ(window.progress, (QStringList{"1/0/3", "2/0/3", "3/0/3"}));
}

// A line the server sends right after its greeting, before HELO has gone,
// is shown and never taken for a reply: every later reply stays with its
// own command, and all five messages go.
TEST_F(SendRunTest, AnUnsolicitedLineAfterTheGreetingShiftsNoReply)
{
    QStringList dialogue = {"R: 220 scripted ready\\r\\n250 unsolicited\\r\\n", "C: HELO tester", "S: 250 hello"};
    QList<QByteArray> addresses;
    for (int i = 1; i <= 5; ++i) {
        const QString address = QStringLiteral("r%1@example.com").arg(i);
        addresses.append(address.toLatin1());
        dialogue += transaction(address) + QStringList{"S: 250 queued"};
    }
    ScriptedSmtpServer server(dialogue + quit());
    useServer(server.portText());
    window.setList(addresses);
    sendEmails();

    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    EXPECT_EQ(window.report.mid(window.report.size() - 2), (QStringList{"5 emails sent succesfully", "0 failed"}));
    EXPECT_EQ(window.echo.mid(0, 3), (QStringList{"220 scripted ready", "250 unsolicited", "HELO tester"}));
}

// The server stored the message: its 250 counts, NUL or not.
TEST_F(SendRunTest, AFinalReplyHoldingANulCountsByItsCode)
{
    ScriptedSmtpServer server(session() + transaction("ann@example.com") + QStringList{"R: 250 ok\\0queued\\r\\n"}
                              + quit());
    useServer(server.portText());
    window.setList({"ann@example.com"});
    sendEmails();

    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    EXPECT_EQ(logged(), (QStringList{"Sending to ann@example.com", "1 emails sent succesfully", "0 failed"}));
    EXPECT_TRUE(window.echo.contains("250 ok\\0queued"));
}

TEST_F(SendRunTest, TheProgramEndingDuringAWaitEndsTheRunWithoutAnotherRecipient)
{
    ScriptedSmtpServer server(session() + transaction("ann@example.com") + QStringList{"D"});
    useServer(server.portText());
    window.setList({"ann@example.com", "bob@example.org"});
    // As the window's close does: the program ends and the list is released.
    whenSent(client, QStringLiteral("."), 1, [this] {
        Application::setTerminating(true);
        window.list.clear();
    }, 100);
    sendEmails();

    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    EXPECT_EQ(logged(), (QStringList{"Sending to ann@example.com", "Can't send to ann@example.com",
                                     "0 emails sent succesfully", "1 failed"}));
    EXPECT_EQ(window.progress, QStringList{});
    EXPECT_EQ(window.serverSettingsApplied, 1); // no new session
    expectIdle();
}

TEST_F(SendRunTest, BodyRowsArriveWholeAndUnchanged)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    window.setList({"ann@example.com"});
    const QString longRow(2500, QLatin1Char('x'));
    const QString longDotRow = QLatin1Char('.') + QString(1500, QLatin1Char('y'));
    const QString exactRow(998, QLatin1Char('z'));
    const QString exactDotRow = QLatin1Char('.') + QString(997, QLatin1Char('w'));
    window.rows = {".starts with a dot", longRow, longDotRow, exactRow, exactDotRow, "", "end"};
    sendEmails();
    window.rows = {};
    sendEmails();

    const QList<QByteArray> messages = server.messages();
    ASSERT_EQ(messages.size(), 2);
    // A row over 998 characters goes as lines of at most 998; a piece that
    // starts with "." is one shorter, for the dot put in front of it. A row
    // longer than the client's line buffer (1023) reaches it in pieces of
    // that size, each split again.
    const QByteArray x = longRow.toLatin1(), y = longDotRow.toLatin1(), w = exactDotRow.toLatin1();
    EXPECT_EQ(messageBody(messages[0]), ".starts with a dot\r\n" + x.left(998) + "\r\n" + x.mid(998, 25) + "\r\n"
                                            + x.mid(1023, 998) + "\r\n" + x.mid(2021, 25) + "\r\n" + x.mid(2046)
                                            + "\r\n" + y.left(997) + "\r\n" + y.mid(997, 26) + "\r\n" + y.mid(1023)
                                            + "\r\n" + exactRow.toLatin1() + "\r\n" + w.left(997) + "\r\n"
                                            + w.mid(997) + "\r\n\r\nend\r\n");
    EXPECT_EQ(messageBody(messages[1]), "");
}

// The body changes when the first message is out but not yet answered. The first recipient keeps
// the old text, and the two after that get the new one, since the rows are read once per message.
TEST_F(SendRunTest, EveryRecipientGetsTheBodyOfItsMoment)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    window.setList({"ann@example.com", "bob@example.org", "cy@example.net"});
    whenSent(client, QStringLiteral("."), 1, [this] { window.rows = {"Changed."}; });
    sendEmails();

    const QList<QByteArray> messages = server.messages();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messageBody(messages[0]), "Hello,\r\nthis is the body.\r\n");
    EXPECT_EQ(messageBody(messages[1]), "Changed.\r\n");
    EXPECT_EQ(messageBody(messages[2]), "Changed.\r\n");
}

TEST_F(SendRunTest, TheFieldsAreReadAnewForEveryTransactionAndSession)
{
    ScriptedSmtpServer server(session() + transaction("ann@example.com") + QStringList{"S: 250 queued"}
                              + QStringList{"C: MAIL FROM:<other@example.com>", "S: 550 refused", "C: QUIT", "D",
                                            "S: 220 scripted ready", "C: HELO renamed", "S: 250 hello"}
                              + quit());
    useServer(server.portText());
    window.setList({"ann@example.com", "bob@example.org"});
    whenSent(client, QStringLiteral("."), 1, [this] {
        window.from = QStringLiteral("other@example.com");
        window.signOnText = QStringLiteral("renamed");
    });
    sendEmails();

    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    EXPECT_EQ(window.progress, (QStringList{"1/0/2", "1/1/2"}));
}

} // namespace
