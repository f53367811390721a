// What the client reports of each recipient of a transaction, with and
// without PIPELINING: the reply that decided it, its code and enhanced
// status. In memory, where the server answers each command by its verb
// with the replies a case gives, whichever way the commands come.
#include "clientevents.h"
#include "tests/support/memorysocket.h"

#include <gtest/gtest.h>

namespace {

const QStringList TwoRecipients = {QStringLiteral("x@test"), QStringLiteral("y@test")};

// The server's replies by command. An empty reply is never given: the
// server stops answering and closes the connection. After a 421 it closes too.
struct Replies {
    // The defaults let every step succeed, so a case names only the reply it changes. They are
    // given without the closing CR LF, which play() adds.
    QByteArray mail = "250 2.1.0 Ok";
    // Given in the order the RCPT TO commands arrive, whatever address they name. A command beyond
    // the end of the list gets an empty reply and so closes the connection: a case needs one entry
    // for each recipient that is to be answered.
    QByteArrayList rcpt = {"250 2.1.5 Ok", "250 2.1.5 Ok"};
    QByteArray data = "354 End data with <CR><LF>.<CR><LF>";
    QByteArray dot = "250 2.0.0 Ok: queued as 4Xy";
};

// What one recipient must show at the end. The text is the reply without its code but with the
// enhanced status still in front. A code of 0 means that no reply decided the recipient.
struct Expected {
    TSmtpRcptOutcome outcome;
    int code;
    const char* status;
    const char* text;
};

// A session (PIPELINING offered or not) and one transaction played to its end.
class Transaction {
public:
    // Opens the session as well, so that play() starts from a client that has seen the greeting
    // and the EHLO reply. A non-empty ehlo is sent as it stands and overrides pipelining; it must
    // bring its own line ends.
    Transaction(bool pipelining, const QStringList& recipients, const QByteArray& ehlo = {})
    {
        c.client.RcptName = recipients;
        c.client.OnGetData = bodyOf({"body line"});
        c.client.BodyText = btAscii;
        // Runs inside the client's call. It notes whether the final "." was already among the sent
        // bytes and copies the outcomes at that moment, since the reply to "." changes them later.
        c.client.OnEndOfData = [this](TCustomSmtpClient* sender) {
            endOfData.append(c.socket->sent().endsWith("\r\n.\r\n"));
            outcomesAtEndOfData = sender->Recipients();
        };
        c.client.OpenSession();
        c.socket->settle();
        c.serverSends("220 mail.test\r\n");
        c.serverSends(!ehlo.isEmpty()  ? ehlo
                          : pipelining ? QByteArray("250-mail.test\r\n250 PIPELINING\r\n")
                                       : QByteArray("250 mail.test\r\n"));
        // The lines that opened the session count as handled; otherwise play() would go through
        // them again as if they belonged to the transaction.
        m_handled = c.socket->sentLines().size();
    }

    // Answers what the client sends until it waits for nothing more.
    void play(const Replies& replies)
    {
        c.client.SendMail();
        c.socket->settle();
        qsizetype rcpt = 0;
        bool inData = false;
        // The limit of 100 rounds ends the loop for a client that never becomes ready again, so
        // that the test fails at its state check instead of hanging.
        for (int round = 0; round < 100 && c.client.State() != csReady; ++round) {
            // Each round answers all lines that came since the last one in a single piece. A
            // pipelined MAIL, RCPT, RCPT, DATA group thus gets its four replies together, while a
            // client going step by step gets one reply a round.
            const QByteArrayList lines = c.socket->sentLines();
            QByteArray answer;
            bool close = false;
            for (; m_handled < lines.size() && !close; ++m_handled) {
                const QByteArray& line = lines[m_handled];
                QByteArray reply;
                if (inData) {
                    // Message lines get no reply; only a line that is exactly "." ends the message
                    // and is answered.
                    inData = line != ".";
                    if (!inData)
                        reply = replies.dot;
                    else
                        continue;
                } else if (line.startsWith("MAIL FROM:")) {
                    reply = replies.mail;
                } else if (line.startsWith("RCPT TO:")) {
                    reply = replies.rcpt.value(rcpt++);
                } else if (line == "DATA") {
                    reply = replies.data;
                    // Only a 354 opens the message. After a 554 or a 250 to DATA the next lines
                    // are still read as commands.
                    inData = reply.startsWith("354");
                } else if (line == ".") {
                    reply = replies.dot; // the empty message of a failed group
                }
                // A 421 is still added to the answer and reaches the client before the close; an
                // empty reply adds nothing. In both cases the remaining lines of the round go
                // unanswered, but replies gathered before them are delivered.
                close = reply.isEmpty() || reply.startsWith("421");
                if (!reply.isEmpty())
                    answer += reply + "\r\n";
            }
            if (!answer.isEmpty())
                c.serverSends(answer);
            if (close) {
                c.socket->serverCloses();
                c.socket->settle();
                break;
            }
            c.socket->settle();
        }
        c.socket->settle();
    }

    // The handler set in the constructor holds a pointer to this object, so a Transaction has to
    // stay where it was built.
    MemoryClient c;
    QList<bool> endOfData; // at each OnEndOfData: whether "." had gone already
    QList<TSmtpRcptResult> outcomesAtEndOfData;

private:
    // The index of the first sent line that has not been looked at; it only grows, so no command
    // is answered twice.
    qsizetype m_handled = 0;
};

void expectOutcomes(const QList<TSmtpRcptResult>& actual, const QStringList& addresses, const QList<Expected>& expected,
                    const std::string& what)
{
    // Must come first, because the loop indexes both lists by the expected size. A failure here
    // leaves only this function, and the calling test goes on with its next checks.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(what + ", recipient " + std::to_string(i));
        EXPECT_EQ(actual[i].Address, addresses[i]);
        EXPECT_EQ(actual[i].Outcome, expected[i].outcome);
        EXPECT_EQ(actual[i].Code, expected[i].code);
        EXPECT_EQ(actual[i].Status, expected[i].status);
        EXPECT_EQ(actual[i].Text, expected[i].text);
    }
}

// The text for a recipient whose connection closed with no reply to decide it. The 500 is part of
// the text only: the code stays 0 and the status empty.
const char* const Lost = "500 Interrupted system call (Winsock error #10004)";

// The same outcomes whether the commands went together or one by one.
TEST(Recipients, EachIsDecidedByTheReplyThatAnswersForItWithAndWithoutPipelining)
{
    // A sent recipient carries the reply to the end of data, not the "250 2.1.5 Ok" that its RCPT
    // TO got.
    const Expected sent = {roSent, 250, "2.0.0", "2.0.0 Ok: queued as 4Xy"};
    // The table fixes which reply counts. A refusal at RCPT stays with its recipient, while a
    // refused MAIL, DATA or end of data goes to all that were still open: after "451 4.3.0" to
    // MAIL both show 451, not the 503 their own RCPT got. A 4xx defers and a 5xx refuses, but a
    // 250 to DATA refuses too. A connection lost before "." defers; lost after it, the outcome is
    // unknown, because the server may have taken the message.
    const struct Case {
        const char* what;
        Replies replies;
        QList<Expected> expected;
        bool endOfData; // a message went, ended by "."
    } cases[] = {
        {"all accepted", {}, {sent, sent}, true},
        {"550 at RCPT",
         {.rcpt = {"550 5.1.1 <x@test>: Recipient address rejected", "250 2.1.5 Ok"}},
         {{roRefused, 550, "5.1.1", "5.1.1 <x@test>: Recipient address rejected"}, sent},
         true},
        {"451 at RCPT",
         {.rcpt = {"451 4.2.0 <x@test>: greylisted", "250 2.1.5 Ok"}},
         {{roDeferred, 451, "4.2.0", "4.2.0 <x@test>: greylisted"}, sent},
         true},
        {"a multi-line refusal",
         {.rcpt = {"550-5.1.1 no such\r\n550 5.1.1 user here", "250 2.1.5 Ok"}},
         {{roRefused, 550, "5.1.1", "5.1.1 user here"}, sent},
         true},
        {"no enhanced status",
         {.rcpt = {"550 no such user", "250 ok"}, .dot = "250 queued"},
         {{roRefused, 550, "", "no such user"}, {roSent, 250, "", "queued"}},
         true},
        {"both refused, DATA refused",
         {.rcpt = {"550 5.1.1 no x", "451 4.2.0 not y now"}, .data = "554 5.5.1 Error: no valid recipients"},
         {{roRefused, 550, "5.1.1", "5.1.1 no x"}, {roDeferred, 451, "4.2.0", "4.2.0 not y now"}},
         false},
        {"both refused, 354 and the lone \".\"",
         {.rcpt = {"550 5.1.1 no x", "451 4.2.0 not y now"}, .dot = "554 5.5.1 Error: no valid recipients"},
         {{roRefused, 550, "5.1.1", "5.1.1 no x"}, {roDeferred, 451, "4.2.0", "4.2.0 not y now"}},
         false},
        {"MAIL FROM refused for now",
         {.mail = "451 4.3.0 try later",
          .rcpt = {"503 5.5.1 need MAIL", "503 5.5.1 need MAIL"},
          .data = "503 5.5.1 need RCPT"},
         {{roDeferred, 451, "4.3.0", "4.3.0 try later"}, {roDeferred, 451, "4.3.0", "4.3.0 try later"}},
         false},
        {"DATA refused",
         {.data = "554 5.7.1 not from you"},
         {{roRefused, 554, "5.7.1", "5.7.1 not from you"}, {roRefused, 554, "5.7.1", "5.7.1 not from you"}},
         false},
        {"250 to DATA",
         {.data = "250 2.0.0 Ok"},
         {{roRefused, 250, "2.0.0", "2.0.0 Ok"}, {roRefused, 250, "2.0.0", "2.0.0 Ok"}},
         false},
        {"the end of data refused for now",
         {.dot = "452 4.3.1 Insufficient system storage"},
         {{roDeferred, 452, "4.3.1", "4.3.1 Insufficient system storage"},
          {roDeferred, 452, "4.3.1", "4.3.1 Insufficient system storage"}},
         true},
        {"the end of data refused",
         {.dot = "554 5.6.0 Message content rejected"},
         {{roRefused, 554, "5.6.0", "5.6.0 Message content rejected"},
          {roRefused, 554, "5.6.0", "5.6.0 Message content rejected"}},
         true},
        {"421 at RCPT, then closed",
         {.rcpt = {"421 4.7.0 mail.test Service not available, closing"}},
         {{roDeferred, 421, "4.7.0", "4.7.0 mail.test Service not available, closing"}, {roDeferred, 0, "", Lost}},
         false},
        {"closed without a reply to DATA", {.data = ""}, {{roDeferred, 0, "", Lost}, {roDeferred, 0, "", Lost}}, false},
        {"closed after \".\" without a reply", {.dot = ""}, {{roUnknown, 0, "", Lost}, {roUnknown, 0, "", Lost}}, true},
    };
    for (const bool pipelining : {true, false}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + (pipelining ? ", pipelined" : ", step by step");
            Transaction t(pipelining, TwoRecipients);
            t.play(c.replies);
            expectOutcomes(t.c.client.Recipients(), TwoRecipients, c.expected, what);
            // Whether the server replied goes with the code in this table, because every code here
            // comes from the server. Recipients that end with the lost connection have code 0 and
            // count as not replied.
            for (const TSmtpRcptResult& r : t.c.client.Recipients())
                EXPECT_EQ(r.Replied, r.Code != 0) << what;
            // The client must be ready again after every ending, a closed connection included.
            EXPECT_EQ(t.c.client.State(), csReady) << what;
            if (!c.endOfData) {
                EXPECT_EQ(t.endOfData, QList<bool>{}) << what;
                continue;
            }
            // Once, before the end of data went, with the recipients the
            // server took still waiting for it.
            EXPECT_EQ(t.endOfData, QList<bool>{false}) << what;
            // Among the cases with a message, 550 and 451 occur only as replies to RCPT, so those
            // recipients are already decided here and the others are still accepted. With "452
            // 4.3.1" to the end of data, for example, both are roAccepted now and roDeferred at
            // the end. A new case that answers "." with 550 or 451 would break this test of the
            // code.
            for (qsizetype i = 0; i < t.outcomesAtEndOfData.size(); ++i)
                EXPECT_EQ(t.outcomesAtEndOfData[i].Outcome,
                          c.expected[i].code == 550 || c.expected[i].code == 451 ? c.expected[i].outcome : roAccepted)
                    << what;
        }
    }
}

// The lone "." that ends a pipelined transaction whose recipients were all
// refused carries no message: OnEndOfData does not fire for it.
TEST(Recipients, TheEmptyMessageOfAFailedGroupIsNoEndOfData)
{
    // Pipelined, because DATA then goes out before the refusals are known. The default 354 obliges
    // the client to end a message that has no recipient.
    Transaction t(true, TwoRecipients);
    t.play({.rcpt = {"550 5.1.1 no x", "550 5.1.1 no y"}, .dot = "554 5.5.1 Error: no valid recipients"});
    // The "." follows DATA directly: not even the body line set by the constructor was sent.
    EXPECT_TRUE(t.c.socket->sent().endsWith("DATA\r\n.\r\n"));
    EXPECT_EQ(t.endOfData, QList<bool>{});
}

// An entry that is not an address is refused by the client and never sent;
// the others of the transaction go on without it. With none left, nothing
// of the transaction is sent. An international address without SMTPUTF8
// refuses the transaction.
TEST(Recipients, TheClientsOwnRefusalsAreRefusedBeforeAnythingIsSent)
{
    // The client's own refusal has a code and a status like a server's, but its text does not
    // begin with the status.
    const Expected notAnAddress = {roRefused, 501, "5.1.3", "not an e-mail address"};
    const Expected sent = {roSent, 250, "2.0.0", "2.0.0 Ok: queued as 4Xy"};
    const QString smuggled = QStringLiteral("a@example.net> NOTIFY=SUCCESS ORCPT=rfc822;x@evil.example");
    const struct Case {
        const char* what;
        QStringList recipients;
        QList<Expected> expected;
        // The result with which the whole request completes. It is 0 as soon as one recipient went
        // through, even if others were refused, and the refusal's code when nothing was sent.
        quint16 completion;
        QByteArrayList rcptSent;
    } cases[] = {
        {"parameters smuggled in",
         {"x@test", smuggled, "y@test"},
         {sent, notAnAddress, sent},
         0,
         {"RCPT TO:<x@test>", "RCPT TO:<y@test>"}},
        {"a line break", {"x@test>\r\nRCPT TO:<eve@test", "y@test"}, {notAnAddress, sent}, 0, {"RCPT TO:<y@test>"}},
        {"a line break before a path",
         {"x@test\r\nRCPT TO:<eve@test>", "y@test"},
         {notAnAddress, sent},
         0,
         {"RCPT TO:<y@test>"}},
        {"the last one a blank", {"x@test", " "}, {sent, notAnAddress}, 0, {"RCPT TO:<x@test>"}},
        {"none left",
         {"<", "no-at-sign", "@test", "x@"},
         {notAnAddress, notAnAddress, notAnAddress, notAnAddress},
         501,
         {}},
        {"international, no SMTPUTF8",
         {"x@test", "jörg@test"},
         {{roRefused, 553, "5.6.7", "The server does not accept international addresses (SMTPUTF8)"},
          {roRefused, 553, "5.6.7", "The server does not accept international addresses (SMTPUTF8)"}},
         553,
         {}},
    };
    for (const bool pipelining : {true, false}) {
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + (pipelining ? ", pipelined" : ", step by step");
            Transaction t(pipelining, c.recipients);
            // Counts the lines that opened the session, so that only those of the transaction are
            // compared below.
            const qsizetype before = t.c.socket->sentLines().size();
            t.play({.rcpt = {"250 2.1.5 Ok", "250 2.1.5 Ok", "250 2.1.5 Ok"}});
            expectOutcomes(t.c.client.Recipients(), c.recipients, c.expected, what);
            // Unlike in the table above, a code does not mean that the server spoke: the client's
            // own 501 and 553 leave Replied false. Only sent recipients got a reply here.
            for (const TSmtpRcptResult& r : t.c.client.Recipients())
                EXPECT_EQ(r.Replied, r.Outcome == roSent) << what;
            // Stops the test if no request completed, since last() may not be called on an empty
            // list.
            ASSERT_FALSE(t.c.events.done.isEmpty()) << what;
            EXPECT_EQ(t.c.events.done.last(), std::make_pair(rqSendMail, c.completion)) << what;
            const QByteArrayList lines = t.c.socket->sentLines().mid(before);
            QByteArrayList rcptSent;
            for (const QByteArray& line : lines)
                if (line.startsWith("RCPT TO:"))
                    rcptSent.append(line);
            EXPECT_EQ(rcptSent, c.rcptSent) << what;
            // Without a recipient to send there must be no MAIL FROM either, so the transaction
            // leaves no line at all.
            if (c.rcptSent.isEmpty()) {
                EXPECT_EQ(lines, QByteArrayList{}) << what;
            }
            EXPECT_FALSE(t.c.socket->sent().contains("NOTIFY")) << what;
            EXPECT_FALSE(t.c.socket->sent().contains("eve@")) << what;
        }
    }
}

// With the offer, the same address goes in UTF-8 and is taken.
TEST(Recipients, AnInternationalAddressGoesWhereSmtpUtf8IsOffered)
{
    const QStringList recipients = {QStringLiteral("jörg@test")};
    // The EHLO reply given here replaces the usual one, so it has to offer PIPELINING itself next
    // to SMTPUTF8.
    Transaction t(true, recipients, "250-mail.test\r\n250-PIPELINING\r\n250 SMTPUTF8\r\n");
    t.play({.rcpt = {"250 2.1.5 Ok"}});
    expectOutcomes(t.c.client.Recipients(), recipients, {{roSent, 250, "2.0.0", "2.0.0 Ok: queued as 4Xy"}},
                   "SMTPUTF8");
    // C3 B6 is the letter ö in UTF-8.
    EXPECT_TRUE(t.c.socket->sent().contains("RCPT TO:<j\xc3\xb6rg@test>"));
}

} // namespace
