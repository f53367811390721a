// The request engine against a scripted server on loopback, and against a
// socket in memory where the reads or the lookup must be exactly so: the
// replies and failures a real server won't produce on demand.
#include "clientevents.h"
#include "tests/support/memorysocket.h"
#include "tests/support/scriptedsmtpserver.h"
#include "tests/support/testsupport.h"
#include "transport/customsmtpclient.h"
#include "transport/eventerrors.h"

#include <QtTest/QTest>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using testsupport::ScriptedSmtpServer;
using Done = std::pair<TSmtpRequest, quint16>;

// The usual start of a session, after the greeting.
const QStringList Helo = {"C: EHLO client.test", "S: 250 mail.test"};

// Without an argument the script ends after the reply to EHLO, which is enough for a test that
// just needs an open session; anything passed follows in the order given.
QStringList session(const QStringList& more = {})
{
    return QStringList{"S: 220 mail.test ESMTP"} + Helo + more;
}

// Joins a client with a recorder of its events. The recorder fills nearly all of the client's
// handlers, so a test that assigns OnRequestDone itself can no longer use run() or waitForDone(),
// which live on the recorded completions.
class EngineTest : public ::testing::Test {
protected:
    TCustomSmtpClient client;
    ClientEvents events{client};

    // The member hides the free function of the same name, so that one has to be called with its
    // scope.
    void aim(const ScriptedSmtpServer& server) { ::aim(client, server.port()); }

    // Starts a request and waits for its OnRequestDone.
    Done run(const std::function<void()>& request)
    {
        // Counted before the request starts, so that completions of earlier requests are not taken
        // for this one's.
        const qsizetype before = events.done.size();
        request();
        if (!events.waitForDone(int(before) + 1))
            return {rqConnect, 0xFFFF};
        return events.done.last();
    }

    void openSession(const ScriptedSmtpServer& server)
    {
        aim(server);
        ASSERT_EQ(run([&] { client.OpenSession(); }), Done(rqOpenSession, 0)) << server.failure().toStdString();
    }

    // After a failed request: the next thing the server sees is QUIT, so
    // nothing else was sent meanwhile.
    static QStringList thenQuit() { return {"C: QUIT", "S: 221 bye"}; }
    void quit()
    {
        // Expects success, which a request still running would prevent; with thenQuit() in the
        // script it also proves that nothing was sent in between.
        EXPECT_EQ(run([&] { client.Quit(); }), Done(rqQuit, 0));
    }
};

TEST_F(EngineTest, OpenSessionDialogueEventsAndStates)
{
    ScriptedSmtpServer server(
        {"R: 220-mail.test first\\r\\n220-second\\r\\n220 third\\r\\n", "C: EHLO client.test", "S: 250 mail.test"});
    aim(server);
    client.OpenSession();
    // The dotted address is answered inside the call, and the connection starts at once.
    EXPECT_EQ(client.State(), csConnecting);
    EXPECT_TRUE(events.done.isEmpty()); // never inside the call
    ASSERT_TRUE(events.waitForDone());

    EXPECT_EQ(events.done.last(), Done(rqOpenSession, 0));
    EXPECT_TRUE(server.finished()) << server.failure().toStdString();
    EXPECT_TRUE(client.Connected());
    EXPECT_EQ(client.LastResponse(), "250 mail.test");
    EXPECT_EQ(client.ErrorMessage(), "");
    EXPECT_EQ(events.responses, QStringList({"220-mail.test first", "220-second", "220 third", "250 mail.test"}));
    EXPECT_EQ(events.commands, QStringList({"EHLO client.test"}));
    EXPECT_EQ(
        events.display,
        QStringList({"< 220-mail.test first", "< 220-second", "< 220 third", "> EHLO client.test", "< 250 mail.test"}));
    EXPECT_EQ(events.states,
              QList<TSmtpClientState>({csDnsLookup, csConnecting, csWaitGreeting, csConnected, csBetweenSteps,
                                       csWaitReply, csBetweenSteps, csReady}));
}

TEST_F(EngineTest, TwoRepliesInOneReadAreHandledOneAfterTheOther)
{
    // A second reply arrives with the one to MAIL FROM, before RCPT TO has
    // gone: it is shown, and RCPT TO waits for a reply of its own.
    ScriptedSmtpServer server(session({"C: MAIL FROM:<a@test>", "R: 250 sender ok\\r\\n250 too early\\r\\n",
                                       "C: RCPT TO:<b@test>", "S: 250 rcpt ok", "C: DATA", "S: 554 no data today"}));
    openSession(server);
    // The 554 answers DATA, so the request gets that far only if each command was matched with its
    // own reply.
    EXPECT_EQ(run([&] { client.SendMail(); }), Done(rqSendMail, 554));
    EXPECT_TRUE(server.finished()) << server.failure().toStdString();
    // The first two responses, the greeting and the reply to EHLO, are skipped.
    EXPECT_EQ(events.responses.mid(2),
              QStringList({"250 sender ok", "250 too early", "250 rcpt ok", "554 no data today"}));
    EXPECT_TRUE(events.display.contains("< 250 too early"));
    EXPECT_EQ(client.ErrorMessage(), "554 no data today");
}

TEST_F(EngineTest, OnlyTheFinalLineOfAMultiLineReplyIsEvaluated)
{
    ScriptedSmtpServer server({"S: 220 mail.test", "C: EHLO client.test", "S: 550-this line looks bad",
                               "S: 550-and so does this", "S: 250 but the last one decides"});
    openSession(server);
    EXPECT_EQ(events.responses.size(), 4);
    EXPECT_EQ(events.display.mid(2),
              QStringList({"< 550-this line looks bad", "< 550-and so does this", "< 250 but the last one decides"}));
    EXPECT_EQ(client.StatusCode(), 250);
    EXPECT_EQ(client.ErrorMessage(), "");
}

// Runs the same refusal through Connect and through OpenSession, since both wait for the greeting
// and each must complete under its own request kind. No sign-on name is set, because EHLO is never
// reached.
TEST_F(EngineTest, AGreetingOtherThan220ClosesTheConnection)
{
    const std::pair<std::function<void(TCustomSmtpClient&)>, TSmtpRequest> requests[] = {
        {[](TCustomSmtpClient& c) { c.Connect(); }, rqConnect},
        {[](TCustomSmtpClient& c) { c.OpenSession(); }, rqOpenSession},
    };
    for (const auto& [request, kind] : requests) {
        TCustomSmtpClient fresh;
        ClientEvents seen(fresh);
        ScriptedSmtpServer server({"S: 554-not today", "S: 554 go away", "D"});
        fresh.Host = server.host();
        fresh.Port = QString::number(server.port());
        request(fresh);
        ASSERT_TRUE(seen.waitForDone());
        // Two numbers describe the failure: the event gets 10004 because the connection was given
        // up, while RequestResult() keeps the server's own 554.
        EXPECT_EQ(seen.done.last(), Done(kind, 10004));
        EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
        EXPECT_EQ(fresh.ErrorMessage(), "554 go away");
        EXPECT_EQ(fresh.RequestResult(), 554);
        EXPECT_FALSE(fresh.Connected());
        EXPECT_EQ(fresh.State(), csReady);
        EXPECT_EQ(seen.sessionClosed, QList<quint16>({0}));
    }
}

// A refused command ends the request but not the session. The script expects QUIT directly after
// the 451, so a RCPT TO sent in spite of the refusal would fail it.
TEST_F(EngineTest, MailFromRefusedEndsSendMailBeforeRcptTo)
{
    ScriptedSmtpServer server(session(QStringList{"C: MAIL FROM:<a@test>", "S: 451 try again later"} + thenQuit()));
    openSession(server);
    EXPECT_EQ(run([&] { client.SendMail(); }), Done(rqSendMail, 451));
    EXPECT_EQ(client.ErrorMessage(), "451 try again later");
    EXPECT_EQ(client.RequestResult(), 451);
    EXPECT_TRUE(client.Connected());
    quit();
    EXPECT_TRUE(server.finished()) << server.failure().toStdString();
}

// With several recipients the result code and the error text can come from different replies: the
// code from the last one, the text from the first that was rejected.
TEST_F(EngineTest, TheLastRecipientsReplyDecidesAndTheFirstRejectionIsKept)
{
    struct Case {
        const char* first;
        const char* second;
        quint16 code;
        const char* errorMessage;
    } const cases[] = {
        {"550 no such user", "251 will forward", 0, "550 no such user"},
        {"250 ok", "550 no such user", 550, "550 no such user"},
        {"553 bad first", "550 bad second", 550, "553 bad first"},
    };
    for (const Case& c : cases) {
        TCustomSmtpClient fresh;
        ClientEvents seen(fresh);
        ScriptedSmtpServer server(session({"C: RCPT TO:<x@test>", QStringLiteral("S: ") + c.first,
                                           "C: RCPT TO:<y@test>", QStringLiteral("S: ") + c.second}));
        fresh.Host = server.host();
        fresh.Port = QString::number(server.port());
        fresh.SignOn = QStringLiteral("client.test");
        fresh.OpenSession();
        ASSERT_TRUE(seen.waitForDone());
        // The blanks and the tab around the addresses must be gone on the wire, where the script
        // expects <x@test> and <y@test>.
        fresh.RcptName = QStringList{QStringLiteral(" x@test "), QStringLiteral("\ty@test")};
        fresh.RcptTo();
        // OpenSession was the first completion of this client, so RcptTo's is the second.
        ASSERT_TRUE(seen.waitForDone(2)) << c.first;
        EXPECT_EQ(seen.done.last(), Done(rqRcptTo, c.code)) << c.first;
        EXPECT_EQ(fresh.ErrorMessage(), c.errorMessage) << c.first;
        EXPECT_EQ(fresh.LastResponse(), c.second);
        EXPECT_TRUE(server.finished()) << server.failure().toStdString();
    }
}

// The message may follow a 354 and nothing else. After the 503 no body line is asked for, and the
// next command the server sees is QUIT.
TEST_F(EngineTest, DataRefusedSendsNothingOfTheMessage)
{
    ScriptedSmtpServer server(session(QStringList{"C: DATA", "S: 503 bad sequence of commands"} + thenQuit()));
    openSession(server);
    client.OnGetData = [](TCustomSmtpClient*, int, char*, int, bool&) { FAIL() << "no body line is asked for"; };
    EXPECT_EQ(run([&] { client.Data(); }), Done(rqData, 503));
    EXPECT_EQ(client.ErrorMessage(), "503 bad sequence of commands");
    quit();
    EXPECT_TRUE(server.finished()) << server.failure().toStdString();
}

TEST_F(EngineTest, AFinalLineWithoutAUsableCodeFails)
{
    // None of these starts with a number from 1 to 65535. 65536 is there because it turns into 0
    // when cut to 16 bits, and a code of 0 would read as success.
    for (const char* line : {"hello there", "", "-", "65536 wraps to zero in sixteen bits", "0 zero"}) {
        TCustomSmtpClient fresh;
        ClientEvents seen(fresh);
        ScriptedSmtpServer server({"S: 220 mail.test", "C: EHLO client.test", QStringLiteral("S: ") + line});
        fresh.Host = server.host();
        fresh.Port = QString::number(server.port());
        fresh.SignOn = QStringLiteral("client.test");
        fresh.OpenSession();
        ASSERT_TRUE(seen.waitForDone()) << line;
        // All of them count as code 500 with the line itself as the error text. The session
        // survives, unlike after a reply that is too long.
        EXPECT_EQ(seen.done.last(), Done(rqOpenSession, 500)) << line;
        EXPECT_EQ(fresh.RequestResult(), 500) << line;
        EXPECT_EQ(fresh.ErrorMessage(), line);
        EXPECT_TRUE(fresh.Connected()) << line;
    }
}

// A multi-line reply of n lines of the given length (CR LF not counted), as
// one write of the server.
QString rawReply(int n, int length)
{
    // The length includes the four characters of "250-", so it must be at least 4: 4000 gives 3996
    // x's. All lines are continuation lines, so the reply never comes to its end.
    const QString line = QStringLiteral("250-") + QString(length - 4, QLatin1Char('x')) + QStringLiteral("\\r\\n");
    return QStringLiteral("R: ") + line.repeated(n);
}

TEST_F(EngineTest, AReplyThatCannotBeCutOrKeptFailsTheRequestAndDropsTheSession)
{
    // Each case goes over one bound: a single line of 5000 characters, one line more than
    // MaxReplyLines, and few but long lines. In the last, 16 lines of 4002 bytes make 64,032 and
    // the 17th goes past 65,536.
    const std::pair<QString, const char*> cases[] = {
        {QStringLiteral("R: ") + QString(5000, QLatin1Char('x')) + QStringLiteral("\\r\\n"), "500 Reply line too long"},
        {rawReply(TCustomSmtpClient::MaxReplyLines + 1, 5), "500 Reply too long"},
        {rawReply(17, 4000), "500 Reply too long"}, // 68,034 bytes in 17 lines
    };
    for (const auto& [reply, text] : cases) {
        TCustomSmtpClient fresh;
        ClientEvents seen(fresh);
        ScriptedSmtpServer server({"S: 220 mail.test", "C: EHLO client.test", reply, "D"});
        fresh.Host = server.host();
        fresh.Port = QString::number(server.port());
        fresh.SignOn = QStringLiteral("client.test");
        fresh.OpenSession();
        ASSERT_TRUE(seen.waitForDone()) << text;
        // The rest of such a reply could not be told from the next one, so the session is dropped:
        // the event reports 10004, while the text and the 500 in RequestResult() give the reason.
        EXPECT_EQ(seen.done.last(), Done(rqOpenSession, 10004)) << text;
        EXPECT_EQ(fresh.ErrorMessage(), text);
        EXPECT_EQ(fresh.LastResponse(), text);
        EXPECT_EQ(fresh.RequestResult(), 500);
        EXPECT_FALSE(fresh.Connected());
        EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    }
}

// The server goes away while the body is being sent. Data can be called without MAIL FROM here,
// because the order of commands is left to the server.
TEST_F(EngineTest, ConnectionDroppedInMidDataFailsWith10004)
{
    ScriptedSmtpServer server(session({"C: DATA", "S: 354 go ahead", "C: From: *", "C: To: *", "X"}));
    openSession(server);
    // The handler never ends the body, so the client is certain to be still sending when the
    // connection goes.
    client.OnGetData = [](TCustomSmtpClient*, int, char* line, int, bool&) { qstrcpy(line, "body line"); };
    EXPECT_EQ(run([&] { client.Data(); }), Done(rqData, 10004));
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(events.sessionClosed, QList<quint16>({0}));
    // Without the line with the lone dot the server cannot take the piece it got for a whole
    // message.
    EXPECT_FALSE(server.received().contains("\r\n.\r\n"));
    // The refusal comes as an exception from the call itself, not as a completion.
    EXPECT_THROW(client.MailFrom(), SmtpException); // not connected any more
}

// Failures below SMTP have no reply line from a server, so the client makes one up: "500", the
// error's text and its Winsock number.
TEST_F(EngineTest, SocketFailuresCompleteWithTheirErrorNumberAndText)
{
    struct Case {
        QString host;
        quint16 port;
        quint16 error;
        const char* text;
    } const cases[] = {
        {QStringLiteral("127.0.0.1"), testsupport::freePort(), 10061, "500 Connection refused (Winsock error #10061)"},
        {QStringLiteral("no-such-host.invalid"), 25, 11001, "500 Host not found (Winsock error #11001)"},
    };
    for (const Case& c : cases) {
        TCustomSmtpClient fresh;
        ClientEvents seen(fresh);
        fresh.Host = c.host;
        fresh.Port = QString::number(c.port);
        fresh.OpenSession();
        // Twenty seconds, because a name lookup may take far longer to fail than a refused
        // connection.
        ASSERT_TRUE(seen.waitForDone(1, 20000)) << c.text;
        EXPECT_EQ(seen.done.last(), Done(rqOpenSession, c.error));
        EXPECT_EQ(fresh.LastResponse(), c.text);
        EXPECT_EQ(fresh.ErrorMessage(), c.text);
        EXPECT_EQ(fresh.StatusCode(), 500);
        // The number of the socket error, whereas StatusCode() has the 500 of the made-up reply.
        EXPECT_EQ(fresh.RequestResult(), c.error);
        EXPECT_FALSE(fresh.Connected());
        EXPECT_EQ(fresh.State(), csReady);
    }
}

// The script ends at RCPT TO without answering it, so SendMail is certain to be waiting for a
// reply when Abort is called.
TEST_F(EngineTest, AbortEndsARunningSendMail)
{
    ScriptedSmtpServer server(session({"C: MAIL FROM:<a@test>", "S: 250 ok", "C: RCPT TO:<b@test>"}));
    openSession(server);
    client.SendMail();
    ASSERT_TRUE(server.waitForFinished());
    client.Abort();
    // Abort closes the connection and returns to csReady before it returns, but the completion of
    // the cut-off request comes later, from the event loop. A caller must not take a ready client
    // for one whose request has already been reported.
    EXPECT_EQ(client.State(), csReady);
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(events.sessionClosed, QList<quint16>({0}));
    ASSERT_TRUE(events.waitForDone(2));
    EXPECT_EQ(events.done.last(), Done(rqSendMail, 10004));
    EXPECT_EQ(events.states.mid(events.states.size() - 2), QList<TSmtpClientState>({csAborting, csReady}));
}

// Without a session there is nothing to do, yet the completion still arrives from the event loop
// and not inside the call, so a caller can treat both cases alike.
TEST_F(EngineTest, QuitWithoutASessionSucceedsLaterAndSendsNothing)
{
    client.Quit();
    EXPECT_TRUE(events.done.isEmpty());
    ASSERT_TRUE(events.waitForDone());
    EXPECT_EQ(events.done.last(), Done(rqQuit, 0));
    EXPECT_TRUE(events.commands.isEmpty());
}

// A call that must throw SmtpException, with the exact text expected and a label for the failure
// output.
struct Refusal {
    const char* what;
    std::function<void(TCustomSmtpClient&)> call;
    const char* text;
};

// Each call must throw synchronously with the given text and leave State() as it was. The calls
// run one after the other on the same client, so whatever one of them sets is still set for the
// next.
void expectRefusals(TCustomSmtpClient& client, const std::vector<Refusal>& refusals)
{
    for (const Refusal& r : refusals) {
        const TSmtpClientState state = client.State();
        try {
            r.call(client);
            ADD_FAILURE() << r.what << " was not refused";
        } catch (const SmtpException& e) {
            EXPECT_EQ(e.text(), r.text) << r.what;
        }
        EXPECT_EQ(client.State(), state) << r.what;
    }
}

TEST_F(EngineTest, RefusalsWithoutASession)
{
    expectRefusals(client,
                   {
                       {"SendMail", [](TCustomSmtpClient& c) { c.SendMail(); }, "SMTP component not connected"},
                       {"Helo", [](TCustomSmtpClient& c) { c.Helo(); }, "SMTP component not connected"},
                       {"Data", [](TCustomSmtpClient& c) { c.Data(); }, "SMTP component not connected"},
                       {"Rset", [](TCustomSmtpClient& c) { c.Rset(); }, "SMTP component not connected"},
                       {"RcptTo without recipients",
                        [](TCustomSmtpClient& c) {
                            c.RcptName.clear();
                            c.RcptTo();
                        },
                        "RcptName list is empty"},
                   });
    EXPECT_TRUE(events.commands.isEmpty());
}

TEST_F(EngineTest, RefusalsInASession)
{
    ScriptedSmtpServer server(session());
    openSession(server);
    expectRefusals(
        client,
        {
            {"OpenSession", [](TCustomSmtpClient& c) { c.OpenSession(); }, "SMTP component already connected"},
            {"Connect", [](TCustomSmtpClient& c) { c.Connect(); }, "SMTP component already connected"},
        });
    client.Rset(); // now busy until the reply, which never comes
    expectRefusals(client,
                   {
                       {"MailFrom while busy", [](TCustomSmtpClient& c) { c.MailFrom(); }, "SMTP component not ready"},
                       {"Quit while busy", [](TCustomSmtpClient& c) { c.Quit(); }, "SMTP component not ready"},
                   });
}

// A refused call leaves the request in flight as it was: Data while the
// first of two recipients awaits its reply neither builds a header nor
// starts the recipients over.
TEST_F(EngineTest, ACallRefusedInFlightLeavesTheRequestAsItWas)
{
    ScriptedSmtpServer server(session({"C: RCPT TO:<x@test>", "S: 250 first ok", "C: RCPT TO:<y@test>",
                                       "S: 250 second ok", "C: QUIT", "S: 221 bye"}));
    openSession(server);
    bool headerBuilt = false;
    client.OnProcessHeader = [&](TCustomSmtpClient*, QStringList&) { headerBuilt = true; };
    client.RcptName = QStringList{QStringLiteral("x@test"), QStringLiteral("y@test")};
    client.RcptTo();
    const QList<TSmtpClientState> states = events.states;
    expectRefusals(client,
                   {
                       {"Data", [](TCustomSmtpClient& c) { c.Data(); }, "SMTP component not ready"},
                       {"SendMail", [](TCustomSmtpClient& c) { c.SendMail(); }, "SMTP component not ready"},
                   });
    EXPECT_FALSE(headerBuilt);
    EXPECT_EQ(events.states, states);
    ASSERT_TRUE(events.waitForDone(2));
    EXPECT_EQ(events.done.last(), Done(rqRcptTo, 0));
    EXPECT_EQ(client.LastResponse(), "250 second ok");
    quit();
    EXPECT_TRUE(server.finished()) << server.failure().toStdString();
}

// SendMail without a session is refused before it clears the outcome of
// the last request.
TEST_F(EngineTest, ARefusedSendMailKeepsTheLastOutcome)
{
    ::aim(client, testsupport::freePort());
    // The refused connection provides both things the test needs: an outcome that could be
    // overwritten, and a client without a session.
    EXPECT_EQ(run([&] { client.OpenSession(); }), Done(rqOpenSession, 10061));
    const QString text = QStringLiteral("500 Connection refused (Winsock error #10061)");
    expectRefusals(client, {{"SendMail", [](TCustomSmtpClient& c) { c.SendMail(); }, "SMTP component not connected"}});
    EXPECT_EQ(client.ErrorMessage(), text);
    EXPECT_EQ(client.LastResponse(), text);
    // Kind, result and both texts must still be those of OpenSession, so SendMail has to check the
    // connection before it resets any of them.
    EXPECT_EQ(client.RequestKind(), rqOpenSession);
    EXPECT_EQ(client.RequestResult(), 10061);
}

// A recipient's address with a line break is no address: it is refused on
// its own (RecipientsTest), not the call.
TEST_F(EngineTest, ALineBreakInACommandOrHeaderValueIsRefusedBeforeAnythingIsSent)
{
    const std::vector<Refusal> refusals = {
        {"FromName",
         [](TCustomSmtpClient& c) {
             c.FromName = "a@test>\r\nRSET";
             c.SendMail();
         },
         "SMTP command holds a line break or NUL"},
        {"HdrSubject",
         [](TCustomSmtpClient& c) {
             c.HdrSubject = "Hi\r\nBcc: x@test";
             c.SendMail();
         },
         "Header line holds a line break or NUL"},
        {"HdrFrom with NUL",
         [](TCustomSmtpClient& c) {
             c.HdrFrom = QString("a") + QChar(0) + "b";
             c.SendMail();
         },
         "Header line holds a line break or NUL"},
        {"HdrTo, by Data alone",
         [](TCustomSmtpClient& c) {
             c.HdrTo = "x@test\nBcc: y@test";
             c.Data();
         },
         "Header line holds a line break or NUL"},
        {"VRFY argument",
         [](TCustomSmtpClient& c) {
             c.HdrTo = "x@test\r\nQUIT";
             c.Vrfy();
         },
         "SMTP command holds a line break or NUL"},
    };
    ScriptedSmtpServer server(session(thenQuit()));
    openSession(server);
    for (const Refusal& r : refusals) {
        TCustomSmtpClient& c = client;
        const QString from = c.FromName, subject = c.HdrSubject, hdrFrom = c.HdrFrom, hdrTo = c.HdrTo;
        const QStringList rcpt = c.RcptName;
        expectRefusals(c, {r});
        c.FromName = from, c.HdrSubject = subject, c.HdrFrom = hdrFrom, c.HdrTo = hdrTo, c.RcptName = rcpt;
    }
    quit(); // the next thing the server saw is QUIT
    EXPECT_TRUE(server.finished()) << server.failure().toStdString();
}

TEST_F(EngineTest, AnErrorInsideAnEventFailsTheRequestAndDropsTheSession)
{
    struct Case {
        const char* what;
        QStringList script;
        std::function<void(TCustomSmtpClient&, ClientEvents&)> arrange;
        TSmtpRequest kind;
        const char* errorMessage;
    } const cases[] = {
        {"a handler that throws",
         {"S: 220 mail.test", "C: EHLO client.test", "S: 250 mail.test", "D"},
         [](TCustomSmtpClient& c, ClientEvents&) {
             c.OnResponse = [](TCustomSmtpClient*, const QString& line) {
                 if (line.startsWith(QLatin1String("250")))
                     throw std::runtime_error("handler failed");
             };
             c.OpenSession();
         },
         rqOpenSession,
         "handler failed"},
        {"a step refused inside a completion", session({"C: MAIL FROM:<a@test>", "S: 250 ok", "D"}),
         [](TCustomSmtpClient& c, ClientEvents& seen) {
             c.OpenSession();
             ASSERT_TRUE(seen.waitForDone());
             c.RcptName.clear(); // RcptTo, the second step, refuses to start
             c.SendMail();
         },
         rqSendMail, "RcptName list is empty"},
    };
    for (const Case& c : cases) {
        TCustomSmtpClient fresh;
        ClientEvents seen(fresh);
        ScriptedSmtpServer server(c.script);
        fresh.Host = server.host();
        fresh.Port = QString::number(server.port());
        fresh.SignOn = QStringLiteral("client.test");
        fresh.FromName = QStringLiteral("a@test");
        const qsizetype before = seen.done.size();
        c.arrange(fresh, seen);
        ASSERT_TRUE(seen.waitForDone(int(before) + 1 + (c.kind == rqSendMail))) << c.what;
        EXPECT_EQ(seen.done.last(), Done(c.kind, 10004)) << c.what;
        EXPECT_EQ(fresh.ErrorMessage(), c.errorMessage) << c.what;
        EXPECT_EQ(fresh.State(), csReady) << c.what;
        EXPECT_FALSE(fresh.Connected()) << c.what;
        EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    }
}

TEST_F(EngineTest, AServerThatClosesTheConnectionIsNoticedWhileIdle)
{
    ScriptedSmtpServer server(session({"X"}));
    openSession(server);
    // Waits for the closed event and not for a completion, as no request is running that could
    // complete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.sessionClosed.isEmpty(); }, 5000));
    EXPECT_EQ(events.sessionClosed, QList<quint16>({0}));
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(client.State(), csReady);
    EXPECT_EQ(events.done.size(), 1); // the finished request is not completed again
}

// ---- In memory: the test is the server and decides every read ----------

class MemoryEngineTest : public ::testing::Test, protected MemoryClient {};

TEST_F(MemoryEngineTest, RepliesSplitAcrossReadsReadAsWholeLines)
{
    // The cuts fall inside the code, between CR and LF, and twice inside the text: the places
    // where a reader that takes each read for a line would go wrong.
    const QList<QByteArrayList> greetings = {
        {"22", "0 mail.test\r\n"},
        {"220 mail.test\r", "\n"},
        {"220 mail", ".te", "st\r\n"},
    };
    for (const QByteArrayList& greeting : greetings) {
        MemoryClient fresh;
        fresh.client.OpenSession();
        fresh.socket->settle();
        // The reply to EHLO is cut as well, so bytes left over from one reply would show up in the
        // next.
        for (const QByteArray& read : greeting + QByteArrayList{"250 he", "llo\r\n"}) {
            fresh.serverSends(read);
        }
        const QByteArray what = greeting.join(" | ");
        ASSERT_EQ(fresh.events.done.size(), 1) << what.constData();
        EXPECT_EQ(fresh.events.done.last(), Done(rqOpenSession, 0)) << what.constData();
        EXPECT_EQ(fresh.events.responses, QStringList({"220 mail.test", "250 hello"})) << what.constData();
        // One EHLO and nothing else: no part of a line was taken for a whole reply and answered
        // too early.
        EXPECT_EQ(fresh.socket->sent(), "EHLO client.test\r\n") << what.constData();
    }
}

TEST_F(MemoryEngineTest, AbortDuringTheNameLookupAnswersItWith10004)
{
    client.Host = QStringLiteral("mail.test"); // a name: the lookup is answered from the event loop
    client.OpenSession();
    ASSERT_EQ(client.State(), csDnsLookup);
    client.Abort(); // the lookup is answered inside the call
    // The state and the made-up reply are in place when Abort returns, while the completion is
    // still queued.
    EXPECT_EQ(client.State(), csReady);
    EXPECT_EQ(client.LastResponse(), "500 Interrupted system call (Winsock error #10004)");
    EXPECT_TRUE(events.done.isEmpty());
    socket->settle(); // the real answer, queued before the abort, is not taken for a second one
    // The whole list is compared, since a second completion for the same request is what must not
    // happen.
    EXPECT_EQ(events.done, QList<Done>({{rqOpenSession, 10004}}));
    EXPECT_TRUE(events.commands.isEmpty());
}

// A body declared 7bit goes as it is, dot-stuffed; no line on the wire is
// longer than 998 characters, and none is cut: a line that would be (a
// caller that declared wrongly) fails the request before the end of the
// data, and the connection is dropped, so that no server keeps a message
// with a text other than the one given.
TEST(BodyLines, ADeclaredBodyGoesWholeOrFailsBeforeItsEnd)
{
    const QByteArray refused; // no line: the request fails
    const struct Case {
        const char* what;
        QByteArray line; // from OnGetData
        QByteArray onWire;
    } cases[] = {
        {"exactly 998", QByteArray(998, 'x'), QByteArray(998, 'x')},
        {"997 starting with a dot: 998 with its second dot", "." + QByteArray(996, 'w'), ".." + QByteArray(996, 'w')},
        {"a dot alone", ".", ".."},
        {"an empty line", "", ""},
        {"999", QByteArray(999, 'z'), refused},
        {"exactly 998, starting with a dot", "." + QByteArray(997, 'y'), refused},
        {"the longest line", QByteArray(1023, 'a'), refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryClient memory;
        memory.client.OnGetData = bodyOf({"before", c.line, "after"});
        memory.client.BodyText = btAscii;
        memory.client.OpenSession();
        memory.socket->settle();
        memory.serverSends("220 mail.test\r\n");
        memory.serverSends("250 mail.test\r\n");
        memory.client.Data();
        memory.socket->settle();
        memory.serverSends("354 go ahead\r\n"); // the whole message follows, a line a pass
        const QByteArrayList lines = memory.socket->sentLines();
        const QByteArrayList body = lines.mid(lines.indexOf("") + 1);
        if (c.onWire.isNull()) {
            EXPECT_EQ(body, QByteArrayList{"before"});
            EXPECT_EQ(memory.events.done.last(), Done(rqData, 10004));
            EXPECT_EQ(memory.client.ErrorMessage(), "Body line longer than 998 characters in a 7bit body");
            EXPECT_FALSE(memory.client.Connected());
            continue;
        }
        EXPECT_EQ(body, QByteArrayList({"before", c.onWire, "after", "."}));
        memory.serverSends("250 queued\r\n");
        EXPECT_EQ(memory.events.done.last(), Done(rqData, 0));
        // The trace shows the line as it went out.
        EXPECT_TRUE(memory.events.display.contains(QStringLiteral("> ") + QString::fromLatin1(c.onWire)));
    }
}

// An error of an OnRequestDone handler cannot fail its request any more: it
// goes to the report the program installed.
TEST_F(MemoryEngineTest, AnErrorAfterTheCompletionGoesToTheInstalledReport)
{
    QStringList reported;
    // The reporter belongs to the whole program and refers to a local list, so it has to be taken
    // out again before the test returns.
    smtp::setEventErrorReporter([&](const std::exception& e) { reported << QString::fromUtf8(e.what()); });
    // Replaces the recorder's handler, so events.done stays empty and the test lets settle() run
    // the completion instead of waiting for it.
    client.OnRequestDone = [](TCustomSmtpClient*, TSmtpRequest, quint16) { throw std::runtime_error("late failure"); };
    client.Quit(); // nothing to quit: completes at once
    socket->settle();
    smtp::setEventErrorReporter({});
    EXPECT_EQ(reported, QStringList({"late failure"}));
    EXPECT_EQ(client.State(), csReady);
}

// A multi-line reply of lines that take the given bytes on the wire each.
QByteArray continuationLines(int n, int wireBytes)
{
    // Six of the bytes are "250-" and CR LF, so 7 gives a single x and 4094 gives 4088.
    return ("250-" + QByteArray(wireBytes - 6, 'x') + "\r\n").repeated(n);
}

// The reply to EHLO is kept whole up to its bound, its last line included;
// one line or one byte more fails the request, and nothing after that line
// is read.
TEST_F(MemoryEngineTest, AReplyIsKeptUpToItsBoundAndNoFurther)
{
    const QByteArray last = "250 SIZE 1000\r\n"; // 15 bytes
    // The first pair meets the bound on lines with about 7000 bytes, the second the bound on bytes
    // with 18 lines. 16 × 4094 + 17 + 15 is 65,536; one more x makes it 65,537. CR LF counts
    // towards the bytes.
    const struct Case {
        const char* what;
        QByteArray reply;
        bool kept;
    } cases[] = {
        {"1000 lines", continuationLines(999, 7) + last, true},
        {"1001 lines", continuationLines(1000, 7) + last, false},
        {"65,536 bytes", continuationLines(16, 4094) + continuationLines(1, 17) + last, true},
        {"65,537 bytes", continuationLines(16, 4094) + continuationLines(1, 18) + last, false},
    };
    for (const Case& c : cases) {
        MemoryClient fresh;
        fresh.client.OpenSession();
        fresh.socket->settle();
        fresh.socket->serverSends("220 mail.test\r\n");
        fresh.serverSends("250 mail.test\r\n");
        ASSERT_EQ(fresh.events.done, QList<Done>({{rqOpenSession, 0}})) << c.what;
        fresh.client.Ehlo();
        // The additional line comes in the same read as the reply, to show whether the client goes
        // on reading after the end or after the bound.
        fresh.serverSends(c.reply + "250 after the reply\r\n");
        const qsizetype lines = c.reply.count("\r\n");
        if (c.kept) {
            EXPECT_EQ(fresh.events.done.last(), Done(rqEhlo, 0)) << c.what;
            // The size stands in the very last line of the reply, so it is found only if that line
            // was kept too.
            EXPECT_EQ(fresh.client.Capabilities().size, 1000) << c.what;
            // The greeting and the first EHLO reply make 2, then come the lines of this reply and
            // the one after it: 2 + 1000 + 1 for the first case.
            EXPECT_EQ(fresh.events.responses.size(), 2 + lines + 1) << c.what;
        } else {
            EXPECT_EQ(fresh.events.done.last(), Done(rqEhlo, 10004)) << c.what;
            EXPECT_EQ(fresh.client.ErrorMessage(), "500 Reply too long") << c.what;
            EXPECT_EQ(fresh.client.RequestResult(), 500) << c.what;
            EXPECT_FALSE(fresh.client.Connected()) << c.what;
            EXPECT_EQ(fresh.events.responses.size(), 2 + lines) << c.what; // its last line is the one over the bound
        }
    }
}

// However long the server goes on, the client reads no further than the
// bound and drops the connection.
TEST_F(MemoryEngineTest, AnEndlessGreetingEndsAtTheBound)
{
    client.OpenSession();
    socket->settle();
    // Each read brings 50 lines of 26 bytes, so the bound of 1000 lines is passed in the 21st
    // read, long before the bytes matter. The limit of 100 reads ends the loop if the client never
    // gives up.
    for (int read = 0; read < 100 && events.done.isEmpty(); ++read)
        serverSends(("220-" + QByteArray(20, 'g') + "\r\n").repeated(50));
    EXPECT_EQ(events.done, QList<Done>({{rqOpenSession, 10004}}));
    EXPECT_EQ(client.ErrorMessage(), "500 Reply too long");
    // The line that goes over the bound is still reported; the other 49 of the same read are not.
    EXPECT_EQ(events.responses.size(), TCustomSmtpClient::MaxReplyLines + 1);
    // A greeting without an end must not be answered, so no EHLO may have gone out.
    EXPECT_TRUE(socket->sent().isEmpty());
}

// What the server sends before a command is shown as the server's and
// never taken as the command's reply: a line in the same read as the reply
// before, and bytes that arrived unnoticed before the command.
TEST_F(MemoryEngineTest, InputBeforeACommandIsShownAndNeverTakenAsItsReply)
{
    client.OpenSession();
    socket->settle();
    serverSends("220 mail.test\r\n250 unsolicited\r\n");
    EXPECT_TRUE(events.done.isEmpty());
    serverSends("250 mail.test\r\n");
    ASSERT_EQ(events.done, QList<Done>({{rqOpenSession, 0}}));
    const QStringList opening = {"< 220 mail.test", "< 250 unsolicited", "> EHLO client.test", "< 250 mail.test"};
    EXPECT_EQ(events.display, opening);

    socket->serverSendsUnnoticed("250 stray\r\n250 cut sh");
    client.MailFrom();
    socket->settle();
    EXPECT_EQ(events.done.size(), 1);
    serverSends("550 no such sender\r\n");
    EXPECT_EQ(events.done.last(), Done(rqMailFrom, 550));
    EXPECT_EQ(events.display.mid(opening.size()),
              QStringList({"< 250 stray", "> MAIL FROM:<a@test>", "< 550 no such sender"}));
    EXPECT_EQ(events.responses,
              QStringList({"220 mail.test", "250 unsolicited", "250 mail.test", "250 stray", "550 no such sender"}));
}

// A NUL is no reason to refuse a reply: the code decides, and the line is
// passed on with the NUL written as \0.
TEST_F(MemoryEngineTest, AReplyHoldingANulIsDecidedByItsCode)
{
    client.OnGetData = bodyOf({"body line"});
    client.OpenSession();
    socket->settle();
    // The length is given because the literal holds a NUL, at which a plain conversion would stop:
    // 8 characters, the NUL, 4 more and CR LF make 15.
    serverSends(QByteArray("220 mail\0test\r\n", 15));
    serverSends(QByteArray("250 o\0k\r\n", 9));
    ASSERT_EQ(events.done, QList<Done>({{rqOpenSession, 0}}));
    client.Data();
    socket->settle();
    serverSends("354 go ahead\r\n");
    ASSERT_EQ(socket->sentLines().last(), ".");
    serverSends(QByteArray("250 ok\0queued\r\n", 15));
    EXPECT_EQ(events.done.last(), Done(rqData, 0));
    // The expected text has a backslash and the digit 0, two visible characters in place of the
    // NUL.
    EXPECT_EQ(client.LastResponse(), "250 ok\\0queued");
    EXPECT_TRUE(events.display.contains("< 250 ok\\0queued"));
    client.MailFrom();
    socket->settle();
    serverSends(QByteArray("550 no\0pe\r\n", 11));
    // A refusal with a NUL in it stays a refusal with its own code, just as the 250 above stayed a
    // success.
    EXPECT_EQ(events.done.last(), Done(rqMailFrom, 550));
    EXPECT_EQ(client.ErrorMessage(), "550 no\\0pe");
    EXPECT_EQ(events.responses.mid(0, 2), QStringList({"220 mail\\0test", "250 o\\0k"}));
}

} // namespace
