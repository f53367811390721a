// The send run without a window: a fake view of it, a real SMTP server on
// 127.0.0.1 for what it does, a scripted one for refusals, held-back
// replies and drops.
#include "lists/addresslist.h"
#include "mailing/activitylog.h"
#include "mailing/sendjournal.h"
#include "mailing/sendrun.h"
#include "platform/application.h"
#include "tests/mailing/sendrunsupport.h"
#include "tests/support/scriptedsmtpserver.h"
#include "tests/support/scripttexts.h"
#include "tests/support/strictmail.h"
#include "tests/support/strictpostfix.h"
#include "tests/support/testsupport.h"
#include "tests/support/tlsservers.h"
#include "transport/syncsmtpcli.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <utility>

namespace {

using namespace sendrunsupport;
using testsupport::ScriptedSmtpServer;
using testsupport::TlsSmtpd;
using Kind = ScriptedPrompts::Kind;

const QString kEcho = QStringLiteral("    ");

// The window as the run sees it: its fields, and a record of what the run
// showed.
class FakeWindow : public SendRunWindow {
public:
    TAddressList list;
    QString from = QStringLiteral("sender@example.com");
    QString subjectText = QStringLiteral("Greetings");
    QString signOnText = QStringLiteral("tester.example");
    QStringList rows = {QStringLiteral("Hello,"), QStringLiteral("this is the body.")};
    QString hostText = QStringLiteral("127.0.0.1");
    QString port;
    TSmtpSecurity security = smtpSecurityNone;
    QString user, password;
    bool passwordGiven = true; // false: the password box is cancelled
    listunsubscribe::Options unsubscribe;
    MessageFormat format = MessageFormat::PlainText;
    QString listFile = QStringLiteral("/lists/friends.ema");
    SendLimits sendLimits{0, 0, 3, 200}; // a short pause before the retries

    QStringList report;          // display()
    QStringList echo;            // displayRolling()
    QStringList progress;        // every progress text
    QString widestProgress;      // the widest the run said it may show
    QList<bool> abortStates;     // every change of the abort command
    QList<bool> abortAtProgress; // whether it was available at each progress text
    bool abortEnabled = false;
    bool progressOpen = false;
    int setupShown = 0;
    int serverSettingsApplied = 0;
    int bodyRowsRead = 0;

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
    listunsubscribe::Options unsubscribeOptions() override { return unsubscribe; }
    MessageFormat messageFormat() override { return format; }
    QString host() override { return hostText; }
    bool applyServerSettings(TCustomSmtpClient& client) override
    {
        ++serverSettingsApplied;
        client.Host = hostText;
        client.Port = port;
        client.Security = security;
        client.AuthUser = user;
        client.Password = password;
        return passwordGiven;
    }
    void showSetup() override { ++setupShown; }
    void display(const QString& line) override { report.append(line); }
    void displayRolling(const QString& line) override
    {
        EXPECT_TRUE(line.startsWith(kEcho)) << line.toStdString();
        echo.append(line.mid(kEcho.size()));
    }
    void beginProgress(const QString& widest) override
    {
        EXPECT_FALSE(progressOpen);
        widestProgress = widest;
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
    QString listFileName() override { return listFile; }
    SendLimits limits() override { return sendLimits; }
    void enableAbort(bool enabled) override
    {
        if (enabled != abortEnabled)
            abortStates.append(enabled);
        abortEnabled = enabled;
    }
};

class SendRunTest : public ::testing::Test {
protected:
    SendRunTest()
    {
        log.setFileName(dir.path(QStringLiteral("run.log")));
        // The journals and reports go beside the program.
        Application::setExecutablePath(dir.path(QStringLiteral("skyvane-mailer")));
    }
    ~SendRunTest() override
    {
        Application::setTerminating(false);
        Application::setExecutablePath(QString());
    }

    void useServer(const QString& port) { window.port = port; }

    // "Send Emails": Yes to the connection question, then the further
    // answers in order.
    void sendEmails(const QList<bool>& furtherAnswers = {})
    {
        prompts.answers = QList<bool>{true} + furtherAnswers;
        run.sendEmails();
    }

    // A run's report is named by its path beside the program: here the
    // path gives way to "*", so that lists of lines can be compared.
    QStringList named(QStringList lines) const
    {
        for (QString& line : lines)
            if (line.startsWith(QStringLiteral("Report: ") + dir.path(QString()))
                && line.endsWith(QStringLiteral(".csv")))
                line = QStringLiteral("Report: *.csv");
        return lines;
    }
    QStringList logged() const { return named(logTexts(dir.read(QStringLiteral("run.log")))); }

    // A run over the list cancelled by a second "Send Emails" during its
    // second recipient.
    void sendTwoThenCancel(const QList<QByteArray>& addresses)
    {
        window.setList(addresses);
        whenSent(client, QStringLiteral("."), 2, [this] { run.sendEmails(); });
        sendEmails({true});
    }
    QStringList reported() const { return named(window.report); }

    // Idle as a run leaves it, also the progress caption painted again.
    void expectIdle()
    {
        EXPECT_FALSE(run.running());
        EXPECT_FALSE(window.abortEnabled);
        EXPECT_FALSE(window.progressOpen);
        EXPECT_FALSE(log.isOpen());
    }

    testsupport::TempFolder dir;
    testsupport::ScopedPrompts prompts;
    ActivityLog log{[this](const QString& failure) { window.report.append(failure); }};
    TSyncSmtpCli client;
    FakeWindow window;
    SendRun run{window, client, log};
};

TEST_F(SendRunTest, EveryRecipientGetsAMessageOfItsOwnOnOneSession)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    const QList<QByteArray> addresses = {"ann@example.com", "bob@example.org", "cy@example.net"};
    window.setList(addresses);
    sendEmails();

    EXPECT_EQ(reported(),
              (QStringList{"Sending EMails", "Sending to ann@example.com", "Sending to bob@example.org",
                           "Sending to cy@example.net", "Report: *.csv", "3 emails sent succesfully", "0 failed"}));
    EXPECT_EQ(logged(),
              (QStringList{"Sending to ann@example.com", "Sending to bob@example.org", "Sending to cy@example.net",
                           "Report: *.csv", "3 emails sent succesfully", "0 failed"}));
    EXPECT_EQ(window.progress, (QStringList{"1/0/3", "2/0/3", "3/0/3"}));
    EXPECT_EQ(window.abortStates, (QList<bool>{true, false}));
    EXPECT_EQ(window.abortAtProgress, (QList<bool>{true, true, true}));
    expectIdle();
    EXPECT_EQ(prompts.allTexts(), QStringList{"Are you connected to the Internet now?"});
    EXPECT_EQ(window.echo.filter(QStringLiteral("EHLO")), QStringList{"EHLO tester.example"});
    EXPECT_EQ(window.echo.filter(QStringLiteral("MAIL FROM")).size(), 3);
    EXPECT_TRUE(window.echo.contains(QStringLiteral("QUIT")));
    EXPECT_EQ(window.serverSettingsApplied, 1);
    EXPECT_EQ(window.bodyRowsRead, 4); // once for the journal's name, then once per message

    expectAMessageForEachAlone(server, addresses);

    // The server sees one session, ended by the QUIT that the run hands over.
    const QDeadlineTimer deadline(5000);
    while (!server.transcript().contains(QStringLiteral(">> b'QUIT")) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    const QString transcript = server.transcript();
    EXPECT_EQ(transcript.count(QStringLiteral("handling connection")), 1) << transcript.toStdString();
    EXPECT_EQ(transcript.count(QStringLiteral(">> b'EHLO")), 1) << transcript.toStdString();
    EXPECT_EQ(transcript.count(QStringLiteral(">> b'QUIT")), 1) << transcript.toStdString();
}

// The window's run reopens the log after each recipient, so that a log
// removed meanwhile is made anew with the next lines; a run that keeps it
// open logs the same lines in the same order, and closes it at its end.
TEST_F(SendRunTest, TheLogHasTheSameLinesWhetherReopenedAfterEachRecipientOrKeptOpen)
{
    const QStringList all = {"Sending to ann@example.com", "Sending to bob@example.org", "Report: *.csv",
                             "2 emails sent succesfully", "0 failed"};
    for (const bool keptOpen : {false, true}) {
        SCOPED_TRACE(keptOpen ? "kept open" : "reopened");
        QFile::remove(dir.path(QStringLiteral("run.log")));
        TlsSmtpd server(TlsSmtpd::plainOptions());
        useServer(server.portText());
        window.setList({"ann@example.com", "bob@example.org"});
        run.setLogKeptOpen(keptOpen);
        bool openBetweenRecipients = false;
        whenSent(client, QStringLiteral("."), 1,
                 [this, &openBetweenRecipients] { openBetweenRecipients = log.isOpen(); });
        sendEmails({true}); // the same message again, to another server
        EXPECT_EQ(logged(), all);
        EXPECT_TRUE(openBetweenRecipients);
        EXPECT_FALSE(log.isOpen());
    }

    QFile::remove(dir.path(QStringLiteral("run.log")));
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    run.setLogKeptOpen(false);
    whenSent(client, QStringLiteral("."), 1, [this] { QFile::remove(dir.path(QStringLiteral("run.log"))); });
    sendEmails({true});
    EXPECT_EQ(logged(), all.mid(1));
}

TEST_F(SendRunTest, ARefusedRecipientIsCountedAndTheRunGoesOnOnAFreshSession)
{
    ScriptedSmtpServer server(session() + transaction("ann@example.com") + QStringList{"S: 250 queued"}
                              + QStringList{"C: MAIL FROM:<sender@example.com>", "S: 250 ok",
                                            "C: RCPT TO:<bob@example.org>", "S: 550 no such user", "C: QUIT", "D"}
                              // handed over, then dropped
                              + session() + transaction("cy@example.net") + QStringList{"S: 250 queued"} + quit());
    useServer(server.portText());
    window.setList({"ann@example.com", "bob@example.org", "cy@example.net"});
    sendEmails();

    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    // The server's reply follows the failure.
    EXPECT_EQ(reported(),
              (QStringList{"Sending EMails", "Sending to ann@example.com", "Sending to bob@example.org",
                           "Can't send to bob@example.org", "550 no such user", "Sending to cy@example.net",
                           "Report: *.csv", "2 emails sent succesfully", "1 failed"}));
    EXPECT_EQ(logged(),
              (QStringList{"Sending to ann@example.com", "Sending to bob@example.org", "Can't send to bob@example.org",
                           "550 no such user", "Sending to cy@example.net", "Report: *.csv",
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
        prompts.choices = {Prompts::Answer::No}; // ann and cy get it again
        sendEmails();

        // The client's refusal is the reason, and it is never retried.
        const QStringList expected = {"Sending to ann@example.com",
                                      "Sending to " + c.shown,
                                      "Can't send to " + c.shown + ": not an e-mail address",
                                      "Sending to cy@example.net",
                                      "Report: *.csv",
                                      "2 emails sent succesfully",
                                      "1 failed"};
        EXPECT_EQ(logged(), expected);
        EXPECT_EQ(reported().mid(1), expected);
        EXPECT_EQ(window.progress.last(), QStringLiteral("2/1/3"));
        expectIdle();
    }
    const QList<TlsSmtpd::Envelope> envelopes = server.envelopes();
    ASSERT_EQ(envelopes.size(), 2 * cases.size());
    for (const TlsSmtpd::Envelope& e : envelopes)
        EXPECT_EQ(e.rcptTo.size(), 1);
    EXPECT_FALSE(server.transcript().contains(QStringLiteral("mallory")));
}

TEST_F(SendRunTest, ASessionThatCannotBeOpenedEndsTheRunWithNoRecipientTriedAndSaysWhy)
{
    enum class Server { None, Scripted, TlsUntrusted, LoginRefused };
    struct Case {
        const char* what;
        Server server;
        QStringList dialogue;
        bool passwordGiven;
        QString reason; // what the reason line holds; empty: no reason line
    };
    const QList<Case> cases = {
        {"refused connection", Server::None, {}, true, "500 Connection refused (Winsock error #10061)"},
        {"closed before the greeting", Server::Scripted, {"X"}, true, "(Winsock error #10004)"},
        {"greeting refused", Server::Scripted, {"S: 554 no service here", "D"}, true, "554 no service here"},
        {"never greets", Server::Scripted, {"W: 0"}, true, "426 Timeout"},
        {"untrusted certificate", Server::TlsUntrusted, {}, true, "certificate"},
        {"login refused", Server::LoginRefused, {}, true, "535"},
        {"password box cancelled", Server::None, {}, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(dir.path(QStringLiteral("run.log")));
        window.report.clear();
        window.progress.clear();
        window.security = smtpSecurityNone;
        window.user.clear();
        window.password.clear();
        client.CaFile.clear();
        client.Timeout = 15;
        prompts.clear();
        std::optional<ScriptedSmtpServer> scripted;
        std::optional<TlsSmtpd> real;
        switch (c.server) {
        case Server::None: useServer(QString::number(testsupport::freePort())); break;
        case Server::Scripted:
            scripted.emplace(c.dialogue);
            useServer(scripted->portText());
            client.Timeout = 1; // the greeting never comes
            break;
        case Server::TlsUntrusted: // the tests' own authority is not given to the client
            real.emplace(TlsSmtpd::Options{TlsSmtpd::Security::Tls});
            useServer(real->portText());
            window.security = smtpTls;
            break;
        case Server::LoginRefused:
            real.emplace(TlsSmtpd::Options{TlsSmtpd::Security::StartTls});
            useServer(real->portText());
            client.CaFile = testsupport::testCertificates().caFile;
            window.security = smtpStartTls;
            window.user = testsupport::testUser();
            window.password = QStringLiteral("not the password");
            break;
        }
        window.passwordGiven = c.passwordGiven;
        window.setList({"ann@example.com", "bob@example.org"});
        sendEmails();

        if (scripted) {
            EXPECT_TRUE(scripted->waitForFinished()) << scripted->failure().toStdString();
        }
        const QStringList counts = {"0 emails sent succesfully", "0 failed"};
        if (c.reason.isEmpty()) {
            EXPECT_EQ(window.report, QStringList{"Sending EMails"} + counts);
            EXPECT_EQ(logged(), counts);
        } else {
            // The reason stands on a line of its own before the counts.
            ASSERT_EQ(window.report.size(), 4);
            EXPECT_EQ(window.report.first(), QStringLiteral("Sending EMails"));
            EXPECT_TRUE(window.report[1].contains(c.reason)) << window.report[1].toStdString();
            EXPECT_EQ(window.report.mid(2), counts);
            EXPECT_EQ(logged(), QStringList{window.report[1]} + counts);
        }
        EXPECT_EQ(window.progress, QStringList{"Failed: 0/0/2"});
        EXPECT_EQ(window.list.count(), 2);
        expectIdle();

        // Ended, the run leaves the program ready for the next one.
        prompts.clear();
        prompts.answers = {false};
        run.sendEmails();
        EXPECT_EQ(prompts.texts(Kind::Question), QStringList{"Are you connected to the Internet now?"});
    }
}

TEST_F(SendRunTest, AReopeningThatFailsSaysWhyBeforeTheCounts)
{
    ScriptedSmtpServer server(session()
                              + QStringList{"C: MAIL FROM:<sender@example.com>", "S: 250 ok",
                                            "C: RCPT TO:<ann@example.com>", "S: 550 no such user", "C: QUIT", "D",
                                            "S: 554 no more today", "D"});
    useServer(server.portText());
    window.setList({"ann@example.com", "bob@example.org"});
    sendEmails();

    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    EXPECT_EQ(reported(),
              (QStringList{"Sending EMails", "Sending to ann@example.com", "Can't send to ann@example.com",
                           "550 no such user", "554 no more today", "Report: *.csv", "0 emails sent succesfully",
                           "1 failed"}));
    EXPECT_EQ(logged(),
              (QStringList{"Sending to ann@example.com", "Can't send to ann@example.com", "550 no such user",
                           "554 no more today", "Report: *.csv", "0 emails sent succesfully", "1 failed"}));
    EXPECT_EQ(window.progress, QStringList{"Failed: 0/1/2"});
    EXPECT_EQ(window.widestProgress, QStringLiteral("Failed: 2/2/2"));
    expectIdle();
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
        QStringList report;
        int setupShown;
        bool connectionAsked = true;
    };
    const QString placeholder = QString::fromLatin1(kPlaceholderHost);
    const QList<Case> cases = {
        {"not connected",
         false,
         "127.0.0.1",
         {"ann@example.com"},
         Kind::Information,
         "Please connect now then click the Send Email button again.",
         {},
         0},
        {"placeholder host",
         true,
         placeholder,
         {"ann@example.com"},
         Kind::Message,
         "You forgot to set up the mail server",
         {},
         1},
        {"empty host", true, "", {"ann@example.com"}, Kind::Message, "You forgot to set up the mail server", {}, 1},
        // Refused before anything is asked.
        {"empty list", true, "127.0.0.1", {}, Kind::Warning, "List is empty", {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window = FakeWindow();
        prompts.clear();
        window.hostText = c.host;
        window.setList(c.list);
        prompts.answers = {c.connected};
        run.sendEmails();

        EXPECT_EQ(prompts.texts(c.kind), QStringList{c.text});
        EXPECT_EQ(prompts.allTexts().size(), c.connectionAsked ? 2 : 1);
        EXPECT_EQ(prompts.texts(Kind::Question).size(), c.connectionAsked ? 1 : 0);
        EXPECT_EQ(window.report, c.report);
        EXPECT_EQ(window.setupShown, c.setupShown);
        EXPECT_EQ(window.serverSettingsApplied, 0);
        EXPECT_EQ(window.progress, QStringList{});
        const QList<bool> abortStates = c.report.isEmpty() ? QList<bool>{} : QList<bool>{true, false};
        EXPECT_EQ(window.abortStates, abortStates);
        EXPECT_EQ(logged(), QStringList{});
        expectIdle();
    }
}

TEST_F(SendRunTest, ASecondSendCancelsAfterTheTransactionInProgress)
{
    ScriptedSmtpServer server(session() + transaction("ann@example.com") + QStringList{"W: 300", "S: 250 queued"}
                              + quit());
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
    EXPECT_EQ(reported(),
              (QStringList{"Sending EMails", "Sending to ann@example.com", "Canceled", "Report: *.csv",
                           "1 emails sent succesfully", "0 failed"}));
    EXPECT_EQ(logged(),
              (QStringList{"Sending to ann@example.com", "Canceled", "Report: *.csv", "1 emails sent succesfully",
                           "0 failed"}));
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

    EXPECT_EQ(prompts.texts(Kind::Information),
              QStringList{"Please connect now then click the Send Email button again."});
    EXPECT_EQ(logged(),
              (QStringList{"Sending to ann@example.com", "Sending to bob@example.org", "Report: *.csv",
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
    // The connection ended after "." with no reply: the message may have
    // arrived, so it is not tried again.
    EXPECT_EQ(logged(),
              (QStringList{"Sending to ann@example.com", "Sending to bob@example.org", "SMTP component not ready",
                           "Can't send to bob@example.org", "500 Interrupted system call (Winsock error #10004)",
                           "Sending to cy@example.net", "Report: *.csv", "2 emails sent succesfully", "1 failed"}));
    EXPECT_EQ(window.progress, (QStringList{"1/0/3", "1/1/3", "2/1/3"}));
    EXPECT_EQ(window.abortAtProgress, (QList<bool>{true, false, false}));
    expectIdle();
}

TEST_F(SendRunTest, AListReplacedDuringTheRunTakesEffectAtTheNextRecipient)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    window.setList({"ann@example.com", "bob@example.org"});
    whenSent(client, QStringLiteral("."), 1, [this] {
        window.setList({"xi@example.com", "yu@example.com", "zo@example.com"});
    });
    sendEmails();

    QStringList recipients;
    for (const TlsSmtpd::Envelope& e : server.envelopes())
        recipients += QString::fromLatin1(e.rcptTo.join(' '));
    EXPECT_EQ(recipients, (QStringList{"ann@example.com", "yu@example.com", "zo@example.com"}));
    EXPECT_EQ(window.progress, (QStringList{"1/0/3", "2/0/3", "3/0/3"}));
}

// A line the server sends right after its greeting, before EHLO has gone,
// is shown and never taken for a reply: every later reply stays with its
// own command, and all five messages go.
TEST_F(SendRunTest, AnUnsolicitedLineAfterTheGreetingShiftsNoReply)
{
    QStringList dialogue = {"R: 220 scripted ready\\r\\n250 unsolicited\\r\\n", "C: EHLO tester.example",
                            "S: 250 hello"};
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
    EXPECT_EQ(window.echo.mid(0, 3), (QStringList{"220 scripted ready", "250 unsolicited", "EHLO tester.example"}));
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
    EXPECT_EQ(logged(),
              (QStringList{"Sending to ann@example.com", "Report: *.csv", "1 emails sent succesfully", "0 failed"}));
    EXPECT_TRUE(window.echo.contains("250 ok\\0queued"));
}

TEST_F(SendRunTest, TheProgramEndingDuringAWaitEndsTheRunWithoutAnotherRecipient)
{
    ScriptedSmtpServer server(session() + transaction("ann@example.com") + QStringList{"D"});
    useServer(server.portText());
    window.setList({"ann@example.com", "bob@example.org"});
    // As the window's close does: the program ends and the list is released.
    whenSent(
        client, QStringLiteral("."), 1,
        [this] {
            Application::setTerminating(true);
            window.list.clear();
        },
        100);
    sendEmails();

    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    EXPECT_EQ(logged(),
              (QStringList{"Sending to ann@example.com", "Can't send to ann@example.com", "426 Timeout",
                           "0 emails sent succesfully", "1 failed"}));
    EXPECT_EQ(window.progress, QStringList{});
    EXPECT_EQ(window.serverSettingsApplied, 1); // no new session
    expectIdle();
}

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
                                            "S: 220 scripted ready", "C: EHLO renamed.example", "S: 250 hello"}
                              + quit());
    useServer(server.portText());
    window.setList({"ann@example.com", "bob@example.org"});
    whenSent(client, QStringLiteral("."), 1, [this] {
        window.from = QStringLiteral("other@example.com");
        window.signOnText = QStringLiteral("renamed.example");
    });
    sendEmails();

    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    EXPECT_EQ(window.progress, (QStringList{"1/0/2", "1/1/2"}));
}

// The window's fields and rows reach the message as typed: the run hands
// them to the client, which declares and encodes them (the rules are the
// client's, tested with it).
TEST_F(SendRunTest, TheWindowsTextArrivesAsTypedInAMessageAStrictParserTakes)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    window.setList({"ann@example.com"});
    window.from = QStringLiteral("Zoë Müller <sender@example.com>");
    window.subjectText = QStringLiteral("Café news");
    window.rows = {"Grüße aus Köln.", ".dot", ""};
    sendEmails();

    const QList<QByteArray> messages = server.messages();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n"));
    EXPECT_TRUE(messages[0].contains("\r\nContent-Transfer-Encoding: 8bit\r\n")); // the server offers 8BITMIME
    const testsupport::StrictMail mail = testsupport::strictlyParsed(messages[0]);
    EXPECT_EQ(mail.defects, QStringList{}) << messages[0].constData();
    EXPECT_EQ(mail.subject, window.subjectText);
    EXPECT_EQ(mail.fromName, QStringLiteral("Zoë Müller"));
    EXPECT_EQ(mail.body, (window.rows + QStringList{""}).join(QLatin1Char('\n')));
}

// Both parts of a Markdown message as a strict reader and a browser's
// parser read them: the text part is the rows as typed, the HTML part a
// document without a parse error that holds each construct.
void expectMarkdownMessage(const QByteArray& message, const QStringList& rows)
{
    const testsupport::StrictMail mail = testsupport::strictlyParsed(message);
    EXPECT_EQ(mail.defects, QStringList{}) << message.constData();
    EXPECT_EQ(mail.structure, QStringList({"multipart/alternative", "text/plain", "text/html"}));
    EXPECT_EQ(mail.body, (rows + QStringList{""}).join(QLatin1Char('\n')));
    EXPECT_EQ(mail.htmlErrors, QStringList{}) << mail.html.toStdString();
    for (const char* construct : {"<h1>", "<ul>", "<a href=\"https://example.com/read?id=1&amp;lang=x\">", "<table",
                                  "<pre ", "&lt;b&gt;&amp;amp;&lt;/b&gt;"})
        EXPECT_TRUE(mail.html.contains(QLatin1String(construct))) << construct << "\n" << mail.html.toStdString();
}

// A Markdown message in each of fourteen scripts, with a heading, a list,
// a link, a table and a code block.
TEST_F(SendRunTest, AMarkdownMessageInEveryScriptHasTwoPartsAStrictReaderTakes)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    window.format = MessageFormat::Markdown;
    window.setList({"ann@example.com"});
    for (const testsupport::ScriptText& script : testsupport::scriptTexts()) {
        SCOPED_TRACE(script.script);
        window.from = script.name + QStringLiteral(" <sender@example.com>");
        window.subjectText = script.subject;
        window.rows = testsupport::markdownRows(script);
        const qsizetype before = server.messages().size();
        sendEmails();
        const QList<QByteArray> messages = server.messages();
        ASSERT_EQ(messages.size(), before + 1);
        expectMarkdownMessage(messages.last(), window.rows);
        const testsupport::StrictMail mail = testsupport::strictlyParsed(messages.last());
        EXPECT_EQ(mail.subject, script.subject);
        EXPECT_TRUE(mail.html.contains(QStringLiteral("<title>") + script.subject.toHtmlEscaped()
                                       + QStringLiteral("</title>")));
        EXPECT_TRUE(mail.html.contains(script.text.toHtmlEscaped())) << mail.html.toStdString();
    }
}

// Raw HTML typed into the message shows as text in both parts; the HTML
// part ends with the recipient's own unsubscribe link when there is a
// one-click URL, and a plain-text message has no HTML part at all.
TEST_F(SendRunTest, AMarkdownMessageShowsRawHtmlAsTextAndEndsWithTheRecipientsUnsubscribeLink)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    window.setList({"ann@example.com", "bob+x@example.org"});
    window.rows = {"# News", "", "<script>alert(1)</script> and \"><img src=x>", "",
                   "![pixel](https://t.example/p.gif)"};
    window.unsubscribe = {true, QStringLiteral("https://lists.example.com/leave?who={address}")};
    window.format = MessageFormat::Markdown;
    sendEmails();
    window.format = MessageFormat::PlainText;
    window.subjectText = QStringLiteral("Plain again");
    sendEmails();

    const QList<QByteArray> messages = server.messages();
    ASSERT_EQ(messages.size(), 4);
    const QStringList links = {"https://lists.example.com/leave?who=ann%40example.com",
                               "https://lists.example.com/leave?who=bob%2Bx%40example.org"};
    for (int i = 0; i < 2; ++i) {
        const testsupport::StrictMail mail = testsupport::strictlyParsed(messages[i]);
        EXPECT_EQ(mail.defects, QStringList{}) << messages[i].constData();
        EXPECT_EQ(mail.body, (window.rows + QStringList{""}).join(QLatin1Char('\n')));
        EXPECT_EQ(mail.htmlErrors, QStringList{});
        EXPECT_TRUE(mail.html.contains(QLatin1String("<p>&lt;script&gt;alert(1)&lt;/script&gt; and &quot;&gt;&lt;img "
                                                     "src=x&gt;</p>")))
            << mail.html.toStdString();
        EXPECT_FALSE(mail.html.contains(QLatin1String("<script")));
        EXPECT_FALSE(mail.html.contains(QLatin1String("<img")));
        EXPECT_FALSE(mail.html.contains(QLatin1String("t.example")));
        EXPECT_TRUE(mail.html.contains(QStringLiteral("<a href=\"") + links[i]
                                       + QStringLiteral("\" style=\"color: "
                                                        "#666666\">Unsubscribe</a>")))
            << mail.html.toStdString();
    }
    for (int i = 2; i < 4; ++i) {
        const testsupport::StrictMail mail = testsupport::strictlyParsed(messages[i]);
        EXPECT_EQ(mail.structure, QStringList{"text/plain"}) << messages[i].constData();
        EXPECT_TRUE(messages[i].contains("\r\nContent-Type: text/plain; charset=\"us-ascii\"\r\n"));
    }
}

// The rows are read for each message: one changed during the run gets an
// HTML part of its own, not the one rendered for the messages before.
TEST_F(SendRunTest, AMarkdownMessageFollowsRowsChangedDuringTheRun)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    window.format = MessageFormat::Markdown;
    window.rows = {"# First"};
    window.setList({"ann@example.com", "bob@example.org", "cy@example.net"});
    whenSent(client, QStringLiteral("."), 1, [this] { window.rows = {"# Second"}; });
    sendEmails();

    const QList<QByteArray> messages = server.messages();
    ASSERT_EQ(messages.size(), 3);
    const QStringList headings = {"<h1>First</h1>", "<h1>Second</h1>", "<h1>Second</h1>"};
    for (int i = 0; i < 3; ++i) {
        const testsupport::StrictMail mail = testsupport::strictlyParsed(messages[i]);
        EXPECT_TRUE(mail.html.contains(headings[i])) << i << mail.html.toStdString();
        EXPECT_EQ(mail.body, headings[i].mid(4, headings[i].size() - 9).prepend("# ") + "\n");
    }
}

// The strict Postfix takes a Markdown message in every script, as large
// receivers would.
TEST_F(SendRunTest, AStrictPostfixTakesAMarkdownMessageInEveryScript)
{
    using testsupport::StrictPostfix;
    const QString unavailable = StrictPostfix::unavailableReason();
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    StrictPostfix postfix;
    ASSERT_TRUE(postfix.running()) << postfix.failure().toStdString();
    useServer(postfix.portText());
    window.format = MessageFormat::Markdown;
    QStringList rows;
    for (const testsupport::ScriptText& script : testsupport::scriptTexts())
        rows += testsupport::markdownRows(script) + QStringList{QString()};
    window.rows = rows;
    window.subjectText = testsupport::scriptTexts()[4].subject + QStringLiteral(" · ")
        + testsupport::scriptTexts()[7].subject;
    QList<QByteArray> addresses;
    for (const QString& domain : StrictPostfix::domains())
        addresses.append("reader@" + domain.toLatin1());
    window.setList(addresses);
    sendEmails();

    EXPECT_EQ(reported().mid(reported().size() - 2),
              (QStringList{QString::number(addresses.size()) + QStringLiteral(" emails sent succesfully"), "0 failed"}))
        << postfix.log().toStdString();
    const QList<QByteArray> delivered = postfix.waitForDelivered(int(addresses.size()));
    ASSERT_EQ(delivered.size(), addresses.size()) << postfix.log().toStdString();
    for (const QByteArray& message : delivered)
        expectMarkdownMessage(message, rows);
}

// The List-Unsubscribe header: each message names its own recipient, so
// that a request to leave says who asks.

// The header block's List-Unsubscribe fields, unfolded.
QStringList unsubscribeFields(const QByteArray& message)
{
    const QByteArray header = message.left(message.indexOf("\r\n\r\n"));
    QStringList fields;
    for (const QByteArray& line : header.split('\n')) {
        const QString text = QString::fromLatin1(line.chopped(line.endsWith('\r') ? 1 : 0));
        if (text.startsWith(QLatin1Char(' ')) && !fields.isEmpty() && !fields.last().isEmpty())
            fields.last() += text;
        else
            fields.append(text.startsWith(QLatin1String("List-Unsubscribe")) ? text : QString());
    }
    fields.removeAll(QString());
    return fields;
}

TEST_F(SendRunTest, EveryMessageCarriesAListUnsubscribeHeaderWithItsOwnRecipient)
{
    const QList<QByteArray> addresses = {"ann@example.com", "bob+news@example.org", "cy@example.net"};
    const QString url = QStringLiteral("https://lists.example.com/leave?who={address}");
    const struct {
        const char* what;
        listunsubscribe::Options options;
        QStringList (*expected)(const QByteArray& recipient, const QString& url);
    } cases[] = {
        {"mailto, the default",
         {},
         [](const QByteArray& r, const QString&) {
             return QStringList{"List-Unsubscribe: <mailto:sender@example.com?subject=UNSUBSCRIBE%20"
                                + QString::fromLatin1(QByteArray(r).replace("+", "%2B")) + ">"};
         }},
        {"one-click",
         {true, url},
         [](const QByteArray& r, const QString&) {
             const QString encoded = QString::fromLatin1(QByteArray(r).replace("+", "%2B"));
             return QStringList{"List-Unsubscribe: <mailto:sender@example.com?subject=UNSUBSCRIBE%20" + encoded
                                    + ">, <https://lists.example.com/leave?who=" + QString(encoded).replace("@", "%40")
                                    + ">",
                                "List-Unsubscribe-Post: List-Unsubscribe=One-Click"};
         }},
        {"turned off", {false, url}, [](const QByteArray&, const QString&) { return QStringList{}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TlsSmtpd server(TlsSmtpd::plainOptions());
        useServer(server.portText());
        window.setList(addresses);
        window.from = QStringLiteral("The Sender <sender@example.com>");
        window.unsubscribe = c.options;
        sendEmails({true}); // the same message again, to another server
        const QList<QByteArray> messages = server.messages();
        ASSERT_EQ(messages.size(), addresses.size());
        for (qsizetype i = 0; i < messages.size(); ++i) {
            EXPECT_EQ(unsubscribeFields(messages[i]), c.expected(addresses[i], url)) << messages[i].constData();
            const testsupport::StrictMail mail = testsupport::strictlyParsed(messages[i]);
            EXPECT_EQ(mail.defects, QStringList{}) << messages[i].constData();
            EXPECT_EQ(mail.toAddress, QString::fromLatin1(addresses[i]));
        }
    }
}

// The header is made anew when the sender or the options change during a
// run, as every field is read for each message.
TEST_F(SendRunTest, TheListUnsubscribeHeaderFollowsASenderChangedDuringTheRun)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    window.setList({"ann@example.com", "bob@example.org", "cy@example.net"});
    whenSent(client, QStringLiteral("."), 1, [this] { window.from = QStringLiteral("other@example.com"); });
    whenSent(client, QStringLiteral("."), 2, [this] { window.unsubscribe.addHeader = false; });
    sendEmails();

    const QList<QByteArray> messages = server.messages();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(unsubscribeFields(messages[0]),
              QStringList{"List-Unsubscribe: <mailto:sender@example.com?subject=UNSUBSCRIBE%20ann@example.com>"});
    EXPECT_EQ(unsubscribeFields(messages[1]),
              QStringList{"List-Unsubscribe: <mailto:other@example.com?subject=UNSUBSCRIBE%20bob@example.org>"});
    EXPECT_EQ(unsubscribeFields(messages[2]), QStringList{});
}

// An address in the suppression file gets nothing, in whatever letter case
// the list holds it; the others are sent as before.
TEST_F(SendRunTest, AnAddressThatAskedToLeaveIsSkipped)
{
    Application::setExecutablePath(dir.path(QStringLiteral("skyvane-mailer")));
    const auto programFolder = qScopeGuard([] { Application::setExecutablePath(QString()); });
    dir.write(QStringLiteral("suppressed.txt"), "bob@example.org\r\n");
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    window.setList({"ann@example.com", "Bob@Example.org", "cy@example.net"});
    sendEmails();

    expectAMessageForEachAlone(server, {"ann@example.com", "cy@example.net"});
    EXPECT_EQ(reported(),
              (QStringList{"Sending EMails", "Sending to ann@example.com", "Skipping Bob@Example.org: unsubscribed",
                           "Sending to cy@example.net", "Report: *.csv", "2 emails sent succesfully", "0 failed"}));
    EXPECT_TRUE(logged().contains(QStringLiteral("Skipping Bob@Example.org: unsubscribed")));
    EXPECT_EQ(window.progress, (QStringList{"1/0/3", "2/0/3"}));
}

} // namespace

namespace {

QList<QByteArray> numberedAddresses(int count)
{
    QList<QByteArray> list;
    for (int i = 0; i < count; ++i)
        list.append("user" + QByteArray::number(i) + "@example.com");
    return list;
}

QList<QByteArray> recipientsOf(const TlsSmtpd& server)
{
    QList<QByteArray> recipients;
    for (const TlsSmtpd::Envelope& e : server.envelopes())
        recipients += e.rcptTo;
    return recipients;
}

// The account's day count moved a day back, as if its messages had gone
// yesterday.
void moveDayCountToYesterday(const QString& folder)
{
    const QStringList counts = QDir(folder).entryList({QStringLiteral("*.daycount")});
    ASSERT_EQ(counts.size(), 1);
    QFile file(folder + QLatin1Char('/') + counts.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    for (QByteArray& line : lines) {
        const QDateTime time = QDateTime::fromString(QString::fromLatin1(line), Qt::ISODate);
        if (time.isValid())
            line = time.addDays(-1).toString(Qt::ISODate).toLatin1();
    }
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join('\n'));
}

} // namespace

TEST_F(SendRunTest, ThePaceSpacesTheTransactionsAndTheEventLoopRunsMeanwhile)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    const QList<QByteArray> addresses = numberedAddresses(30);
    window.setList(addresses);
    window.sendLimits.perMinute = 600; // one every 100 ms
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&ticks] { ++ticks; });
    ticker.start(50);
    QElapsedTimer elapsed;
    elapsed.start();
    sendEmails();
    const qint64 took = elapsed.elapsed();

    EXPECT_GE(took, 2900); // 29 intervals of 100 ms between 30 transactions
    EXPECT_GT(ticks, 20);  // the window's timers went on firing
    EXPECT_EQ(recipientsOf(server), addresses);
    EXPECT_TRUE(
        window.progress.filter(QRegularExpression(QStringLiteral("^Waiting until \\d\\d:\\d\\d:\\d\\d$"))).size() > 0);
    EXPECT_EQ(window.progress.last(), QStringLiteral("30/0/30"));
    // One session for the whole run: short waits keep it open.
    EXPECT_EQ(server.transcript().count(QStringLiteral("handling connection")), 1);
    expectIdle();
}

TEST_F(SendRunTest, ACancelEndsAWaitAtOnce)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    window.setList(numberedAddresses(3));
    window.sendLimits.perMinute = 1; // a minute between transactions
    whenSent(client, QStringLiteral("."), 1, [this] { QTimer::singleShot(200, [this] { run.sendEmails(); }); });
    sendEmails({true});

    EXPECT_EQ(recipientsOf(server), numberedAddresses(1));
    EXPECT_EQ(reported().mid(2), (QStringList{"Canceled", "Report: *.csv", "1 emails sent succesfully", "0 failed"}));
    expectIdle();
}

TEST_F(SendRunTest, TheDaysLimitStopsTheRunAndTheNextDayGoesOnWhereItStopped)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    const QList<QByteArray> addresses = numberedAddresses(25);
    window.setList(addresses);
    window.sendLimits.perDay = 10;
    sendEmails();
    EXPECT_EQ(recipientsOf(server), addresses.mid(0, 10));
    EXPECT_TRUE(reported().contains(QStringLiteral("Daily limit of 10 reached: 15 recipients left for tomorrow")));
    EXPECT_TRUE(logged().contains(QStringLiteral("Daily limit of 10 reached: 15 recipients left for tomorrow")));

    // The same day, nothing more goes.
    prompts.choices = {Prompts::Answer::Yes};
    sendEmails();
    EXPECT_EQ(recipientsOf(server).size(), 10);
    EXPECT_EQ(prompts.texts(Kind::YesNoCancel),
              QStringList{"10 recipients already received this message in an earlier run. Skip them?"});

    moveDayCountToYesterday(dir.path(QString()));
    window.report.clear();
    prompts.choices = {Prompts::Answer::Yes};
    sendEmails();
    EXPECT_EQ(recipientsOf(server), addresses.mid(0, 20));
    EXPECT_EQ(reported().mid(reported().size() - 4),
              (QStringList{"Daily limit of 10 reached: 5 recipients left for tomorrow", "Report: *.csv",
                           "10 emails sent succesfully", "0 failed"}));
    expectIdle();
}

TEST_F(SendRunTest, TheResumeQuestionSkipsSendsToEveryoneOrStartsNothing)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    const QList<QByteArray> addresses = numberedAddresses(4);
    sendTwoThenCancel(addresses);
    ASSERT_EQ(recipientsOf(server), addresses.mid(0, 2));

    prompts.choices = {Prompts::Answer::Cancel};
    sendEmails();
    EXPECT_EQ(recipientsOf(server).size(), 2);

    prompts.choices = {Prompts::Answer::Yes};
    sendEmails();
    EXPECT_EQ(recipientsOf(server), addresses);
    expectIdle();
}

// Every recipient of the list has the message: a second Send asks, No
// being the default, and sends nobody a second copy unless told to.
TEST_F(SendRunTest, ASecondSendOfAFinishedRunAsksBeforeAnySecondCopy)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    const QList<QByteArray> addresses = numberedAddresses(3);
    window.setList(addresses);
    sendEmails();
    ASSERT_EQ(recipientsOf(server), addresses);
    const QString again = QStringLiteral("All 3 recipients received this message on %1. Send it to all of them again?")
                              .arg(QDate::currentDate().toString(Qt::ISODate));
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        prompts.clear();
        window.report.clear();
        sendEmails({yes});
        EXPECT_EQ(prompts.texts(Kind::QuestionDefaultNo), QStringList{again});
        EXPECT_EQ(prompts.texts(Kind::YesNoCancel), QStringList{});
        expectIdle();
    }
    EXPECT_EQ(recipientsOf(server), addresses + addresses);
    // The list's own addresses count: one of them twice, one more that
    // asked to leave, change nothing.
    dir.write(QStringLiteral("suppressed.txt"), "gone@example.com\r\n");
    window.setList(addresses + QList<QByteArray>{addresses[0], "gone@example.com"});
    prompts.clear();
    sendEmails();
    EXPECT_EQ(prompts.texts(Kind::QuestionDefaultNo), QStringList{again});
    EXPECT_EQ(recipientsOf(server).size(), 6);
}

namespace {

// A transaction the server ends at RCPT with reply; the run then quits and
// opens a fresh session.
QStringList refusedAtRcpt(const QString& to, const QString& reply)
{
    return QStringList{"C: MAIL FROM:<sender@example.com>",
                       "S: 250 ok",
                       "C: RCPT TO:<" + to + ">",
                       "S: " + reply,
                       "C: QUIT",
                       "D"}
    + session();
}

} // namespace

TEST_F(SendRunTest, EachRecipientGetsItsReplyInTheReportAndOnlyTemporaryFailuresAreRetried)
{
    const QStringList retryRound = {"C: QUIT", "D"};
    ScriptedSmtpServer server(session() + transaction("ann@example.com") + QStringList{"S: 250 queued"}
                              + refusedAtRcpt("bob@example.org", "550 no such user")
                              + refusedAtRcpt("cy@example.net", "451 greylisted, try again")
                              + refusedAtRcpt("dan@example.net", "421 too busy, closing") + retryRound + session()
                              + transaction("cy@example.net") + QStringList{"S: 250 queued"}
                              + refusedAtRcpt("dan@example.net", "421 too busy, closing") + retryRound + session()
                              + refusedAtRcpt("dan@example.net", "421 too busy, closing") + quit());
    useServer(server.portText());
    window.setList({"ann@example.com", "bob@example.org", "cy@example.net", "dan@example.net"});
    sendEmails();

    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    EXPECT_EQ(reportRows(dir.path(QString())),
              (QStringList{"address,outcome,code,reply,time,status", "ann@example.com,sent,250,queued,",
                           "bob@example.org,refused,550,no such user,", "cy@example.net,sent,250,queued,",
                           "dan@example.net,deferred,421,\"too busy, closing\","}));
    const QStringList lines = logged();
    EXPECT_EQ(lines.count(QStringLiteral("Sending to cy@example.net")), 2);
    EXPECT_EQ(lines.count(QStringLiteral("Sending to dan@example.net")), 3);
    EXPECT_EQ(lines.count(QStringLiteral("Sending to bob@example.org")), 1);
    const qsizetype cantSendBob = lines.indexOf(QStringLiteral("Can't send to bob@example.org"));
    ASSERT_GE(cantSendBob, 0);
    EXPECT_EQ(lines[cantSendBob + 1], QStringLiteral("550 no such user"));
    EXPECT_EQ(lines.mid(lines.size() - 2), (QStringList{"2 emails sent succesfully", "2 failed"}));
    EXPECT_EQ(window.progress.last(), QStringLiteral("2/2/4"));
    expectIdle();
}

// The report's rows by address: outcome, code and enhanced status.
QHash<QString, QString> reportedOutcomes(const QString& folder)
{
    QHash<QString, QString> outcomes;
    const QStringList rows = reportRows(folder);
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QString& row = rows[i];
        outcomes[row.section(QLatin1Char(','), 0, 0)] = row.section(QLatin1Char(','), 1, 2) + QLatin1Char(',')
            + row.section(QLatin1Char(','), -1);
    }
    return outcomes;
}

// The replies a real server won't give on demand, each decided by the
// client: the recipient's own refusal when DATA was taken anyway, a
// success where another was due, the client's own refusals. Only a 4xx
// is tried again; a refusal costs no pause.
TEST_F(SendRunTest, EachOddReplyIsReportedAsTheClientDecidedIt)
{
    const QString smuggled = QStringLiteral("a@example.net> NOTIFY=SUCCESS ORCPT=rfc822;x@evil.example");
    const QStringList dropped = {"C: QUIT", "D"};
    const struct Case {
        const char* what;
        bool pipelining;
        QString address;
        QStringList dialogue; // the recipient's transaction, up to the run's QUIT
        QStringList shown;    // after "Sending to" the address
        QString row;          // outcome,code,status
        bool retried;         // sent on the second attempt
    } cases[] = {
        {"550, then 354 and the lone \".\"",
         true,
         "x@example.com",
         {"C: MAIL FROM:<sender@example.com>", "S: 250 ok", "C: RCPT TO:<x@example.com>", "S: 550 5.1.1 no such user",
          "C: DATA", "S: 354 go ahead", "C: .", "S: 554 5.5.1 Error: no valid recipients"},
         {"Can't send to x@example.com", "550 5.1.1 no such user"},
         "refused,550,5.1.1",
         false},
        {"451 at RCPT",
         true,
         "x@example.com",
         {"C: MAIL FROM:<sender@example.com>", "S: 250 ok", "C: RCPT TO:<x@example.com>", "S: 451 4.7.1 greylisted",
          "C: DATA", "S: 554 5.5.1 Error: no valid recipients"},
         {"Can't send to x@example.com", "451 4.7.1 greylisted"},
         "sent,250,",
         true},
        {"421 mid-run",
         false,
         "x@example.com",
         {"C: MAIL FROM:<sender@example.com>", "S: 250 ok", "C: RCPT TO:<x@example.com>", "S: 421 4.7.0 closing", "X"},
         {"Can't send to x@example.com", "421 4.7.0 closing"},
         "sent,250,",
         true},
        {"250 to DATA",
         false,
         "x@example.com",
         {"C: MAIL FROM:<sender@example.com>", "S: 250 ok", "C: RCPT TO:<x@example.com>", "S: 250 ok", "C: DATA",
          "S: 250 2.0.0 what data"},
         {"Can't send to x@example.com", "250 2.0.0 what data"},
         "refused,250,2.0.0",
         false},
        {"no SMTPUTF8",
         true,
         "jörg@example.com",
         {},
         {"Can't send to jörg@example.com: The server does not accept international addresses (SMTPUTF8)"},
         "refused,553,5.6.7",
         false},
        {"parameters in the entry",
         true,
         smuggled,
         {},
         {"Can't send to " + smuggled + ": not an e-mail address"},
         "refused,501,5.1.3",
         false},
        {"a blank entry", false, " ", {}, {"Can't send to  : not an e-mail address"}, "refused,501,5.1.3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList session = c.pipelining
            ? QStringList{"S: 220 scripted ready", "C: EHLO tester.example", "S: 250-hello", "S: 250 PIPELINING"}
            : sendrunsupport::session();
        const QStringList sent = transaction("cy@example.net") + QStringList{"S: 250 queued"};
        QStringList dialogue = session + c.dialogue + (c.dialogue.endsWith("X") ? QStringList{} : dropped) + session
            + sent;
        if (c.retried)
            dialogue += dropped + session + transaction(c.address) + QStringList{"S: 250 queued"};
        ScriptedSmtpServer server(dialogue + quit());
        testsupport::TempFolder programFolder;
        Application::setExecutablePath(programFolder.path(QStringLiteral("skyvane-mailer")));
        QFile::remove(dir.path(QStringLiteral("run.log")));
        useServer(server.portText());
        window.setList({c.address.toLatin1(), "cy@example.net"}); // the list holds Latin-1 here
        window.report.clear();
        sendEmails();

        EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
        // The display; the log has the same lines (say()).
        const QStringList lines = reported();
        const qsizetype sending = lines.indexOf("Sending to " + c.address);
        ASSERT_GE(sending, 0);
        EXPECT_EQ(lines.mid(sending + 1, c.shown.size()), c.shown);
        EXPECT_EQ(lines.count("Sending to " + c.address), c.retried ? 2 : 1);
        EXPECT_EQ(reportedOutcomes(programFolder.path()).value(c.address), c.row);
        EXPECT_EQ(lines.mid(lines.size() - 2),
                  c.retried ? (QStringList{"2 emails sent succesfully", "0 failed"})
                            : (QStringList{"1 emails sent succesfully", "1 failed"}));
        EXPECT_FALSE(server.received().contains("NOTIFY"));
    }
}

// Forty recipients of a strict Postfix that refuses five for good, four for
// now and closes the session at one: every row of the report agrees with
// Postfix's own log, whether the commands of a transaction go together or
// one by one. Those refused for now are tried again, the others not.
TEST_F(SendRunTest, EveryRowAgreesWithTheLogOfAStrictPostfixWithAndWithoutPipelining)
{
    using testsupport::StrictPostfix;
    const QString unavailable = StrictPostfix::unavailableReason();
    if (!unavailable.isEmpty())
        GTEST_SKIP() << unavailable.toStdString();
    QList<QByteArray> addresses;
    const auto add = [&addresses](const char* localPart, int count) {
        for (int i = 0; i < count; ++i)
            addresses.append(localPart + QByteArray::number(i) + '@'
                             + StrictPostfix::domains()[i % StrictPostfix::domains().size()].toLatin1());
    };
    add("reader", 30);
    add("gone", 5);
    add("later", 4);
    add("busy", 1);
    // Mixed through the list: every fourth address one that is refused.
    for (qsizetype i = 30, at = 2; i < addresses.size(); ++i, at += 4)
        addresses.move(i, at);
    const QHash<QString, QString> expectedFromPostfix = {{"sent", "sent,250,2.0.0"},
                                                         {"550 5.1.1", "refused,550,5.1.1"},
                                                         {"451 4.2.0", "deferred,451,4.2.0"},
                                                         {"421 4.7.0", "deferred,421,4.7.0"}};

    for (const bool pipelining : {true, false}) {
        SCOPED_TRACE(pipelining ? "PIPELINING offered" : "PIPELINING not offered");
        StrictPostfix postfix({{{QStringLiteral("gone"), "550 5.1.1 No such user here"},
                                {QStringLiteral("later"), "451 4.2.0 Greylisted for now"},
                                {QStringLiteral("busy"), "421 4.7.0 Too busy now"}},
                               pipelining});
        ASSERT_TRUE(postfix.running()) << postfix.failure().toStdString();
        testsupport::TempFolder programFolder; // a report of its own
        Application::setExecutablePath(programFolder.path(QStringLiteral("skyvane-mailer")));
        useServer(postfix.portText());
        window.setList(addresses);
        window.report.clear();
        window.echo.clear();
        sendEmails();

        EXPECT_EQ(postfix.waitForDelivered(30).size(), 30) << postfix.log().toStdString();
        EXPECT_EQ(reported().mid(reported().size() - 2), (QStringList{"30 emails sent succesfully", "10 failed"}));
        const QHash<QString, QString> verdicts = postfix.recipientVerdicts(addresses.size());
        const QHash<QString, QString> rows = reportedOutcomes(programFolder.path());
        int agreeing = 0;
        for (const QByteArray& a : addresses) {
            const QString address = QString::fromLatin1(a);
            const QString expected = expectedFromPostfix.value(verdicts.value(address), "not in the log");
            EXPECT_EQ(rows.value(address), expected) << address.toStdString();
            agreeing += rows.value(address) == expected;
        }
        EXPECT_EQ(agreeing, 40) << postfix.log().toStdString();
        // Tried again: only those refused for now, on each of the three attempts.
        const QStringList lines = logged();
        for (const QByteArray& a : addresses) {
            const QString address = QString::fromLatin1(a);
            const int tries = address.startsWith("later") || address.startsWith("busy") ? 3 : 1;
            EXPECT_EQ(lines.count(QStringLiteral("Sending to ") + address), tries) << address.toStdString();
        }
        // The recipient's own reply, never DATA's.
        EXPECT_FALSE(lines.join('\n').contains(QStringLiteral("no valid recipients")));
        const qsizetype cantSend = lines.indexOf(QStringLiteral("Can't send to gone0@example.com"));
        ASSERT_GE(cantSend, 0);
        EXPECT_EQ(lines[cantSend + 1], "550 5.1.1 <gone0@example.com>: Recipient address rejected: No such user here");
        EXPECT_EQ(window.echo.contains(QStringLiteral("250-PIPELINING")), pipelining);
        QFile::remove(dir.path(QStringLiteral("run.log")));
    }
}

// Each report is a new file: a run started in the same second gets the
// next name, and a link at a report's name is said and passed by, so that
// nothing is ever written where it leads.
TEST(SendReport, EveryReportIsANewFileOfTheFolderNeverOneThatIsThere)
{
    testsupport::TempFolder dir;
    testsupport::TempFolder elsewhere;
    const QString base = dir.path(QStringLiteral("friends"));
    const QDateTime start(QDate(2026, 12, 24), QTime(18, 5, 7));
    EXPECT_EQ(SendReport::pathFor(base, start), dir.path(QStringLiteral("friends-20261224-180507.csv")));
    QStringList said;
    const auto say = [&said](const QString& line) { said.append(line); };

    SendReport report;
    ASSERT_TRUE(report.create(base, start, say));
    EXPECT_EQ(report.path(), dir.path(QStringLiteral("friends-20261224-180507.csv")));
    report.close();
    // The next name is a dangling link, the one after a link to a file.
    const QString dangling = dir.path(QStringLiteral("friends-20261224-180507-2.csv"));
    ASSERT_TRUE(QFile::link(elsewhere.path(QStringLiteral("created-outside.csv")), dangling));
    ASSERT_TRUE(QFile::link(elsewhere.write(QStringLiteral("kept.txt"), "kept"),
                            dir.path(QStringLiteral("friends-20261224-180507-3.csv"))));
    ASSERT_TRUE(report.create(base, start, say));
    report.row(QStringLiteral("ann@example.com"), {SendOutcome::Sent, 250, QStringLiteral("ok")});
    report.close();
    EXPECT_EQ(report.path(), dir.path(QStringLiteral("friends-20261224-180507-4.csv")));
    EXPECT_EQ(said,
              (QStringList{"Cannot use " + dangling + ": a symbolic link",
                           "Cannot use " + dir.path("friends-20261224-180507-3.csv") + ": a symbolic link"}));
    EXPECT_FALSE(QFileInfo::exists(elsewhere.path(QStringLiteral("created-outside.csv"))));
    EXPECT_EQ(elsewhere.read(QStringLiteral("kept.txt")), "kept");
    EXPECT_TRUE(dir.read(QStringLiteral("friends-20261224-180507-4.csv"))
                    .startsWith("address,outcome,code,reply,time,status\r\nann@example.com,sent,250,ok,"));
    EXPECT_EQ(SendReport::baseFor(QStringLiteral("/lists/My friends.ema")),
              QStringLiteral("My_friends").prepend(Application::dataFolder() + "/"));
}

TEST(SendReport, AFieldIsQuotedWhereCsvNeedsItAndNeverStartsAFormula)
{
    const struct {
        QString text, field;
    } cases[] = {
        {"queued", "queued"},
        {"too busy, closing", "\"too busy, closing\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"=HYPERLINK(\"x\")", "\"'=HYPERLINK(\"\"x\"\")\""},
        {"+1", "'+1"},
        {"-1", "'-1"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SendReport::csvField(c.text), c.field) << c.text.toStdString();
}

TEST(SendPace, TheNextTransactionIsDueAnIntervalAfterThePreviousStart)
{
    SendPace unpaced(0);
    unpaced.started();
    EXPECT_EQ(unpaced.msUntilDue(), 0);
    SendPace paced(60);               // one a second
    EXPECT_EQ(paced.msUntilDue(), 0); // the first goes at once
    paced.started();
    EXPECT_GT(paced.msUntilDue(), 500);
    EXPECT_LE(paced.msUntilDue(), 1000);
    EXPECT_TRUE(SendPace::keepsSessionAcross(5 * 60 * 1000));
    EXPECT_FALSE(SendPace::keepsSessionAcross(5 * 60 * 1000 + 1));
    EXPECT_EQ(SendPace::leftToday(0, 500), -1);
    EXPECT_EQ(SendPace::leftToday(10, 4), 6);
    EXPECT_EQ(SendPace::leftToday(10, 12), 0);
}

// The journal, the day's count, the report and the suppression file in the
// data folder, as runs and anyone who can write there leave them.
namespace {

// Postfix's smtp-sink on a free loopback port: it offers PIPELINING and
// takes every message without keeping it.
class PipeliningSink {
public:
    PipeliningSink()
    {
        QStringList args;
        if (testsupport::runningAsRoot())
            args << QStringLiteral("-u") << QStringLiteral("nobody");
        m_process.start(QStringLiteral("/usr/sbin/smtp-sink"),
                        args << QStringLiteral("127.0.0.1:%1").arg(port) << QStringLiteral("16"));
        const QDeadlineTimer deadline(5000);
        while (!listening() && !deadline.hasExpired())
            QThread::msleep(20);
    }
    ~PipeliningSink()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }
    const quint16 port = testsupport::freePort();

private:
    bool listening() const
    {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), port);
        return probe.waitForConnected(100);
    }
    QProcess m_process;
};

} // namespace

// The journal says a list is done only once its session has ended: a
// server that has QUIT before it finds no "complete" in the journal, with
// PIPELINING (smtp-sink, the strict Postfix) or without (aiosmtpd).
TEST_F(SendRunTest, TheJournalSaysTheListIsDoneOnlyAfterQuit)
{
    enum class Server { Aiosmtpd, SmtpSink, StrictPostfix };
    for (const auto& [kind, name] : {std::pair{Server::Aiosmtpd, "aiosmtpd"}, std::pair{Server::SmtpSink, "smtp-sink"},
                                     std::pair{Server::StrictPostfix, "the strict Postfix"}}) {
        SCOPED_TRACE(name);
        std::optional<TlsSmtpd> aiosmtpd;
        std::optional<PipeliningSink> sink;
        std::unique_ptr<testsupport::StrictPostfix> postfix;
        switch (kind) {
        case Server::Aiosmtpd:
            aiosmtpd.emplace(TlsSmtpd::plainOptions());
            useServer(aiosmtpd->portText());
            break;
        case Server::SmtpSink:
            sink.emplace();
            useServer(QString::number(sink->port));
            break;
        case Server::StrictPostfix:
            if (!testsupport::StrictPostfix::unavailableReason().isEmpty())
                continue; // said by the strict server's own tests
            postfix = std::make_unique<testsupport::StrictPostfix>();
            ASSERT_TRUE(postfix->running()) << postfix->failure().toStdString();
            useServer(postfix->portText());
            break;
        }
        window.subjectText = QStringLiteral("Through ") + QLatin1String(name);
        window.setList(numberedAddresses(3));
        const QString journal =
            QFileInfo(SendJournal::pathFor({window.from, window.subjectText, window.rows, {}})).fileName();
        std::optional<QByteArray> atQuit;
        whenSent(client, QStringLiteral("QUIT"), 1, [&] { atQuit = dir.read(journal); });
        sendEmails();

        ASSERT_TRUE(atQuit.has_value());
        EXPECT_EQ(atQuit->count("\nsent\t"), 3);
        EXPECT_FALSE(atQuit->contains("\ncomplete\t")) << atQuit->constData();
        EXPECT_TRUE(dir.read(journal).contains("\ncomplete\t"));
        EXPECT_EQ(reported().mid(reported().size() - 3),
                  (QStringList{"Report: *.csv", "3 emails sent succesfully", "0 failed"}));
        expectIdle();
    }
}

// The message names the journal, not the list's path: a list moved,
// renamed or copied, or another list that shares some of its addresses,
// finds who already got the message, and the question counts the list's own.
TEST_F(SendRunTest, WhoGotTheMessageIsRecognisedFromAnyList)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    const QList<QByteArray> addresses = numberedAddresses(4);
    sendTwoThenCancel(addresses);
    ASSERT_EQ(recipientsOf(server), addresses.mid(0, 2));

    window.listFile = QStringLiteral("/elsewhere/renamed.ema");
    prompts.clear();
    prompts.choices = {Prompts::Answer::Yes};
    sendEmails();
    EXPECT_EQ(prompts.texts(Kind::YesNoCancel),
              QStringList{"2 recipients already received this message in an earlier run. Skip them?"});
    EXPECT_EQ(recipientsOf(server), addresses);

    // Another list: one of its three addresses has the message.
    window.listFile = QStringLiteral("/lists/others.ema");
    window.setList({"new1@example.com", addresses[3], "new2@example.com"});
    prompts.clear();
    prompts.choices = {Prompts::Answer::Yes};
    sendEmails();
    EXPECT_EQ(prompts.texts(Kind::YesNoCancel),
              QStringList{"1 recipients already received this message in an earlier run. Skip them?"});
    const QList<QByteArray> newOnes = {"new1@example.com", "new2@example.com"};
    EXPECT_EQ(recipientsOf(server), addresses + newOnes);
    expectIdle();
}

// A journal far larger than the list: the question counts the addresses of
// the list that the journal has, not the journal's lines.
TEST_F(SendRunTest, TheSkipQuestionCountsTheListsAddressesWhateverTheJournalHolds)
{
    const QString journal = SendJournal::pathFor({window.from, window.subjectText, window.rows, {}});
    {
        QFile file(journal);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("skyvane-journal 2\n");
        QByteArray block;
        for (int i = 0; i < 10'000; ++i)
            block += "sent\t2026-01-01T10:00:00Z\tother" + QByteArray::number(i) + "%40example.com\n";
        for (int n = 0; n < 20; ++n) // 200,000 recipients of other lists
            file.write(block);
        file.write("sent\t2026-01-01T10:00:00Z\tuser1%40example.com\n");
        file.write("sent\t2026-01-01T10:00:00Z\tuser3%40example.com\n");
    }
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    window.setList(numberedAddresses(5));
    prompts.choices = {Prompts::Answer::Yes};
    sendEmails();
    EXPECT_EQ(prompts.texts(Kind::YesNoCancel),
              QStringList{"2 recipients already received this message in an earlier run. Skip them?"});
    const QList<QByteArray> expected = {"user0@example.com", "user2@example.com", "user4@example.com"};
    EXPECT_EQ(recipientsOf(server), expected);
}

// The day's limit belongs to the account: a second message the same day
// through the same server and login finds it spent, another account not.
TEST_F(SendRunTest, TheDaysLimitCountsEveryMessageOfTheAccount)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    window.sendLimits.perDay = 3;
    window.setList(numberedAddresses(5));
    sendEmails();
    ASSERT_EQ(recipientsOf(server).size(), 3);

    window.subjectText = QStringLiteral("Another message");
    window.report.clear();
    sendEmails();
    EXPECT_EQ(recipientsOf(server).size(), 3);
    EXPECT_EQ(reported().mid(1),
              (QStringList{"Daily limit of 3 reached: 5 recipients left for tomorrow", "0 emails sent succesfully",
                           "0 failed"}));

    TlsSmtpd otherServer(TlsSmtpd::plainOptions());
    useServer(otherServer.portText());
    sendEmails();
    EXPECT_EQ(recipientsOf(otherServer).size(), 3);
    expectIdle();
}

// Whatever stands at a journal's name that is no journal of ours, the run
// does not start: it says why, sends nobody and writes nothing through it.
TEST_F(SendRunTest, AJournalThatIsALinkOrAFifoStopsTheRunBeforeAnything)
{
    testsupport::TempFolder elsewhere;
    const QString journal = SendJournal::pathFor({window.from, window.subjectText, window.rows, {}});
    const QString target = elsewhere.write(QStringLiteral("shadow"), "root:*:19000:0:99999:7:::\n");
    const struct {
        const char* what;
        std::function<bool()> make;
        QString reason;
    } cases[] = {
        {"link", [&] { return QFile::link(target, journal); }, "a symbolic link"},
        {"dangling link", [&] { return QFile::link(elsewhere.path(QStringLiteral("made")), journal); },
         "a symbolic link"},
        {"FIFO", [&] { return !testsupport::makeFifo(dir, QFileInfo(journal).fileName()).isEmpty(); },
         "not a regular file"},
    };
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    window.setList(numberedAddresses(2));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(journal);
        ASSERT_TRUE(c.make());
        window.report.clear();
        QElapsedTimer elapsed;
        elapsed.start();
        sendEmails();
        EXPECT_LT(elapsed.elapsed(), 5000); // never waits on the FIFO
        EXPECT_EQ(reported(), (QStringList{"Sending EMails", "Cannot use " + journal + ": " + c.reason}));
        EXPECT_EQ(window.serverSettingsApplied, 0);
        expectIdle();
    }
    EXPECT_EQ(server.envelopes().size(), 0);
    EXPECT_EQ(elsewhere.read(QStringLiteral("shadow")), "root:*:19000:0:99999:7:::\n");
    EXPECT_FALSE(QFileInfo::exists(elsewhere.path(QStringLiteral("made"))));
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.csv")}), QStringList{});
}

// A link at the next report's name (dangling, so following it would make a
// file elsewhere) is said and passed by; the report goes beside it.
TEST_F(SendRunTest, ALinkAtTheReportsNameIsPassedByAndNothingIsMadeWhereItLeads)
{
    testsupport::TempFolder elsewhere;
    // This second's report name and the next's, so that the run meets one.
    const QDateTime now = QDateTime::currentDateTime();
    QStringList links;
    for (int s = 0; s <= 1; ++s) {
        links.append(SendReport::pathFor(SendReport::baseFor(window.listFile), now.addSecs(s)));
        ASSERT_TRUE(QFile::link(elsewhere.path(QStringLiteral("report%1.csv").arg(s)), links.last()));
    }
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    window.setList(numberedAddresses(2));
    sendEmails();

    EXPECT_EQ(recipientsOf(server).size(), 2);
    const QStringList refusals = window.report.filter(QStringLiteral(": a symbolic link"));
    ASSERT_EQ(refusals.size(), 1);
    EXPECT_TRUE(links.contains(refusals.first().section(QStringLiteral(": a symbolic link"), 0, 0).mid(11)))
        << refusals.first().toStdString();
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{});
    const QStringList rows = reportRows(dir.path(QString()));
    EXPECT_EQ(rows.size(), 3) << rows.join(QLatin1Char(' ')).toStdString();
}

// A suppression file is read line by line: a line with a NUL, or another
// that is no address, is named and passed over, and the addresses after it
// still keep their owners off the run.
TEST_F(SendRunTest, JunkInTheSuppressionFileIsNamedAndTheAddressesAfterItStillCount)
{
    dir.write(QStringLiteral("suppressed.txt"),
              QByteArray("user1@example.com\r\nbroken") + '\0'
                  + "line@example.com\r\n\r\nBob Smith <x@example.com>\r\nuser3@example.com\r\n");
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    window.setList(numberedAddresses(5));
    sendEmails();

    const QString file = dir.path(QStringLiteral("suppressed.txt"));
    EXPECT_EQ(reported().mid(1, 2),
              (QStringList{"Skipping line 2 of " + file + ": not an e-mail address: broken\\0line@example.com",
                           "Skipping line 4 of " + file + ": not an e-mail address: Bob Smith <x@example.com>"}));
    const QList<QByteArray> expected = {"user0@example.com", "user2@example.com", "user4@example.com"};
    EXPECT_EQ(recipientsOf(server), expected);
    expectIdle();
}

// A suppression file or a data folder that cannot be used: nobody can tell
// who asked to leave, or where the journal leads, so the run does not start.
TEST_F(SendRunTest, ASuppressionFileOrADataFolderThatCannotBeUsedStopsTheRun)
{
    testsupport::TempFolder elsewhere;
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    window.setList(numberedAddresses(2));

    const QString suppressed = dir.path(QStringLiteral("suppressed.txt"));
    ASSERT_TRUE(QFile::link(elsewhere.write(QStringLiteral("list"), "user0@example.com\n"), suppressed));
    sendEmails();
    EXPECT_EQ(reported(), (QStringList{"Sending EMails", "Cannot use " + suppressed + ": a symbolic link"}));
    QFile::remove(suppressed);

    // The program's folder reached through a link to it.
    const QString linked = elsewhere.path(QStringLiteral("program"));
    ASSERT_TRUE(QFile::link(dir.path(QString()), linked));
    Application::setExecutablePath(linked + QStringLiteral("/skyvane-mailer"));
    window.report.clear();
    sendEmails();
    EXPECT_EQ(reported(), (QStringList{"Sending EMails", "Cannot use " + linked + ": a symbolic link"}));
    EXPECT_EQ(server.envelopes().size(), 0);
    expectIdle();
}

// An outcome left unknown by an earlier run is asked once: the answer goes
// into the journal, and the next run counts those recipients by it instead
// of asking again about them and every earlier one.
TEST_F(SendRunTest, AnUnknownOutcomeIsAskedOnceAndTheAnswerStands)
{
    const QString unknownQuestion = QStringLiteral("2 recipients may have received this message in an earlier run "
                                                   "that ended before the server answered. Skip them?");
    for (const bool skip : {true, false}) {
        SCOPED_TRACE(skip);
        const QString journal = SendJournal::pathFor({window.from, window.subjectText, window.rows, {}});
        dir.write(QFileInfo(journal).fileName(),
                  "skyvane-journal 2\n"
                  "sending\t2026-01-01T10:00:00Z\tuser0%40example.com\n"
                  "sent\t2026-01-01T10:00:00Z\tuser0%40example.com\n"
                  "sending\t2026-01-01T10:00:01Z\tuser1%40example.com\n"
                  "sending\t2026-01-01T10:00:02Z\tuser2%40example.com\n");
        TlsSmtpd server(TlsSmtpd::plainOptions());
        useServer(server.portText());
        window.setList(numberedAddresses(4));
        window.report.clear();
        prompts.clear();
        prompts.choices = {Prompts::Answer::Yes};
        sendEmails({skip});
        EXPECT_EQ(prompts.texts(Kind::Question).mid(1), QStringList{unknownQuestion});
        EXPECT_EQ(reported().filter(QStringLiteral("Outcome unknown: ")),
                  (QStringList{"Outcome unknown: user1@example.com", "Outcome unknown: user2@example.com"}));
        const QList<QByteArray> sent = skip
            ? QList<QByteArray>{"user3@example.com"}
            : QList<QByteArray>{"user1@example.com", "user2@example.com", "user3@example.com"};
        EXPECT_EQ(recipientsOf(server), sent);

        // Everybody counts as having it now: nobody is asked about again.
        prompts.clear();
        window.report.clear();
        sendEmails();
        EXPECT_EQ(prompts.texts(Kind::QuestionDefaultNo),
                  QStringList{"All 4 recipients received this message on " + QDate::currentDate().toString(Qt::ISODate)
                              + ". Send it to all of them again?"});
        EXPECT_EQ(prompts.texts(Kind::Question).size(), 1); // the connection
        EXPECT_EQ(reported().filter(QStringLiteral("Outcome unknown: ")), QStringList{});
        EXPECT_EQ(recipientsOf(server), sent);
        QFile::remove(journal);
    }
}

// The account's day count is read once the first session is open (its
// server and login are known then): a link at its name ends the run before
// the first recipient, and nothing is written where it leads.
TEST_F(SendRunTest, ADayCountThatIsALinkEndsTheRunBeforeAnyRecipient)
{
    testsupport::TempFolder elsewhere;
    TlsSmtpd server(TlsSmtpd::plainOptions());
    useServer(server.portText());
    const QString dayCount = DayCount::pathFor(window.hostText, window.port, window.user);
    ASSERT_TRUE(QFile::link(elsewhere.write(QStringLiteral("kept"), "kept"), dayCount));
    window.setList(numberedAddresses(2));
    sendEmails();

    EXPECT_EQ(reported(),
              (QStringList{"Sending EMails", "Cannot use " + dayCount + ": a symbolic link",
                           "0 emails sent succesfully", "0 failed"}));
    EXPECT_EQ(server.envelopes().size(), 0);
    EXPECT_EQ(elsewhere.read(QStringLiteral("kept")), "kept");
    expectIdle();
}
