// SendMail over PIPELINING (RFC 2920): MAIL FROM, every RCPT TO and DATA
// in one write, their replies read in order, each deciding what it decides
// step by step. In memory, where the test decides every read and every
// reply a real server won't give; then against Postfix's smtp-sink (which
// offers PIPELINING) and aiosmtpd (which does not).
#include "clientevents.h"
#include "tests/support/memorysocket.h"
#include "tests/support/testsupport.h"
#include "tests/support/tlsservers.h"
#include "transport/syncsmtpcli.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using Done = std::pair<TSmtpRequest, quint16>;

// The only extension offered here is PIPELINING. RefusalsBeforeTheGroupSendNothing relies on that:
// with no SMTPUTF8 line in the reply, an address outside ASCII has to fail.
const QByteArray Pipelining = "250-mail.test\r\n250 PIPELINING\r\n";
// Written as the events display shows sent commands, with "> " in front. shownTogether compares
// whole strings, so the recipients here must stay the same as the RcptName set in the table test.
const QStringList Group2 = {"> MAIL FROM:<a@test>", "> RCPT TO:<x@test>", "> RCPT TO:<y@test>", "> DATA"};

// The commands of a transaction, shown one after the other before the first reply.
bool shownTogether(const QStringList& display, const QStringList& commands)
{
    const qsizetype first = display.indexOf(commands.first());
    return first >= 0 && display.mid(first, commands.size()) == commands
        && display.value(first + commands.size()).startsWith(QLatin1String("< "));
}

// Holds one MemoryClient for tests that follow a single session. Tests that loop over cases build
// a fresh MemoryClient per round instead, so the body set up in this constructor does not reach
// them.
class PipeliningTest : public ::testing::Test, protected MemoryClient {
protected:
    PipeliningTest()
    {
        client.OnGetData = bodyOf({"body line"});
        client.BodyText = btAscii;
    }

    // A session whose EHLO reply is ehlo; what it sent is forgotten.
    void open(const QByteArray& ehlo = Pipelining)
    {
        // The order is fixed: the connection must settle before the greeting arrives, and the
        // greeting must come before the EHLO reply. The ASSERT below leaves open() alone, not the
        // test that called it.
        client.OpenSession();
        socket->settle();
        serverSends("220 mail.test\r\n");
        serverSends(ehlo);
        ASSERT_EQ(events.done, QList<Done>({{rqOpenSession, 0}}));
    }
};

// Each case: two recipients, the replies to the group in the reads given,
// then the reply to the end line if one is sent.
TEST_F(PipeliningTest, EachReplyOfTheGroupDecidesAsItDoesStepByStep)
{
    const struct Case {
        const char* what;
        QByteArrayList reads; // the replies to MAIL, RCPT, RCPT, DATA
        bool message;         // the message follows (else a lone "." or nothing)
        bool loneDot;
        quint16 code;
        const char* errorMessage;
    } cases[] = {
        {"all accepted, in one read", {"250 s\r\n250 x\r\n250 y\r\n354 go\r\n"}, true, false, 0, ""},
        {"all accepted, split across reads",
         {"25", "0 s\r\n250 x\r", "\n250 y\r\n3", "54 go", "\r\n"},
         true,
         false,
         0,
         ""},
        {"a multi-line reply inside the group",
         {"250 s\r\n250-x\r\n250 x2\r\n250 y\r\n354 go\r\n"},
         true,
         false,
         0,
         ""},
        {"MAIL refused",
         {"451 later\r\n503 need MAIL\r\n503 need MAIL\r\n503 need RCPT\r\n"},
         false,
         false,
         451,
         "451 later"},
        {"MAIL refused, DATA taken anyway",
         {"451 later\r\n", "503 a\r\n503 b\r\n354 go\r\n"},
         false,
         true,
         451,
         "451 later"},
        {"the first recipient refused", {"250 s\r\n550 no x\r\n250 y\r\n354 go\r\n"}, true, false, 0, "550 no x"},
        {"the last recipient refused",
         {"250 s\r\n250 x\r\n550 no y\r\n554 no valid recipients\r\n"},
         false,
         false,
         550,
         "550 no y"},
        {"both refused, DATA refused",
         {"250 s\r\n550 no x\r\n553 no y\r\n554 no valid recipients\r\n"},
         false,
         false,
         553,
         "550 no x"},
        {"both refused, DATA taken anyway",
         {"250 s\r\n550 no x\r\n", "553 no y\r\n354 go\r\n"},
         false,
         true,
         553,
         "550 no x"},
        {"DATA refused", {"250 s\r\n250 x\r\n250 y\r\n554 not now\r\n"}, false, false, 554, "554 not now"},
    };
    for (const Case& c : cases) {
        MemoryClient fresh;
        fresh.client.RcptName = QStringList{QStringLiteral("x@test"), QStringLiteral("y@test")};
        bool bodyAsked = false;
        fresh.client.OnGetData = [&](TCustomSmtpClient*, int lineNum, char* line, int, bool& more) {
            bodyAsked = true;
            more = lineNum == 1;
            qstrcpy(line, "body line");
        };
        fresh.client.OpenSession();
        fresh.socket->settle();
        fresh.serverSends("220 mail.test\r\n");
        fresh.serverSends(Pipelining);
        ASSERT_EQ(fresh.events.done, QList<Done>({{rqOpenSession, 0}})) << c.what;

        const qsizetype before = fresh.socket->writes().size();
        fresh.client.SendMail();
        fresh.socket->settle();
        ASSERT_EQ(fresh.socket->writes().size(), before + 1) << c.what;
        EXPECT_EQ(fresh.socket->writes().last(),
                  "MAIL FROM:<a@test>\r\nRCPT TO:<x@test>\r\nRCPT TO:<y@test>\r\nDATA\r\n")
            << c.what;
        for (const QByteArray& read : c.reads)
            fresh.serverSends(read);
        if (c.message || c.loneDot) {
            ASSERT_TRUE(fresh.socket->sent().endsWith("\r\n.\r\n")) << c.what;
            EXPECT_TRUE(fresh.events.done.size() == 1) << c.what; // the end line's reply is still due
            fresh.serverSends(c.message ? "250 queued\r\n" : "554 no valid recipients\r\n");
        }
        EXPECT_EQ(fresh.events.done.mid(1), QList<Done>({{rqSendMail, c.code}})) << c.what;
        EXPECT_EQ(fresh.client.RequestResult(), c.code) << c.what;
        EXPECT_EQ(fresh.client.ErrorMessage(), c.errorMessage) << c.what;
        EXPECT_EQ(fresh.client.State(), csReady) << c.what;
        EXPECT_TRUE(fresh.client.Connected()) << c.what;
        EXPECT_EQ(bodyAsked, c.message) << c.what;
        const QByteArray after = fresh.socket->writes().mid(before + 1).join();
        if (c.loneDot)
            EXPECT_EQ(after, ".\r\n") << c.what; // an empty message, RFC 2920 3.1
        else if (!c.message)
            EXPECT_EQ(after, "") << c.what;
        else
            EXPECT_TRUE(after.contains("\r\n\r\nbody line\r\n.\r\n")) << c.what;
        EXPECT_TRUE(shownTogether(fresh.events.display, Group2)) << c.what;
        EXPECT_EQ(fresh.events.commands.size(), 5 + (c.message || c.loneDot)) << c.what; // each sent once
    }
}

// The last recipient refused fails the transaction, as step by step; the
// server, which took the first, takes DATA too. An empty message would
// reach the first: the session is dropped instead, so the server discards
// the transaction, and nothing follows DATA.
TEST_F(PipeliningTest, AFailedGroupNeverEndsAnEmptyMessageForARecipientTheServerTook)
{
    client.RcptName = QStringList{QStringLiteral("x@test"), QStringLiteral("y@test")};
    open();
    client.SendMail();
    socket->settle();
    const QByteArray group = socket->sent();
    serverSends("250 s\r\n250 x\r\n550 5.1.1 no y\r\n354 go\r\n");
    EXPECT_EQ(socket->sent(), group);
    EXPECT_FALSE(client.Connected());
    EXPECT_EQ(events.done.last(), Done(rqSendMail, 550));
    EXPECT_EQ(client.ErrorMessage(), "550 5.1.1 no y");
    ASSERT_EQ(client.Recipients().size(), 2);
    for (const TSmtpRcptResult& r : client.Recipients()) {
        EXPECT_EQ(r.Outcome, roRefused) << r.Address.toStdString();
        EXPECT_EQ(r.Text, "5.1.1 no y") << r.Address.toStdString();
    }
}

TEST_F(PipeliningTest, ASessionGoesOnAfterAFailedGroup)
{
    // This session keeps the fixture's default recipient, b@test, so the group has three replies
    // rather than four.
    open();
    client.SendMail();
    socket->settle();
    // DATA is accepted although its one recipient was refused. The server now waits for a message,
    // so the request cannot finish until the end line has been answered by the 554 sent next.
    serverSends("250 s\r\n550 no b\r\n354 go\r\n");
    serverSends("554 no valid recipients\r\n");
    ASSERT_EQ(events.done.last(), Done(rqSendMail, 550));
    client.RcptName = QStringList{QStringLiteral("c@test")};
    const qsizetype before = socket->writes().size();
    client.SendMail();
    socket->settle();
    // Comparing the whole list shows that the new group is the first thing written after the
    // failure, with no RSET before it.
    EXPECT_EQ(socket->writes().mid(before), QByteArrayList({"MAIL FROM:<a@test>\r\nRCPT TO:<c@test>\r\nDATA\r\n"}));
    serverSends("250 s\r\n250 c\r\n354 go\r\n");
    serverSends("250 queued\r\n");
    EXPECT_EQ(events.done.last(), Done(rqSendMail, 0));
    // The earlier "550 no b" must be gone once a later mail succeeds.
    EXPECT_EQ(client.ErrorMessage(), "");
}

// Without the offer, or after a HELO, each command waits for its reply.
TEST_F(PipeliningTest, WithoutTheOfferEachCommandWaitsForItsReply)
{
    // Two ways to lack the offer: an EHLO reply without the keyword, and a refused EHLO, after
    // which HELO brings no list of extensions.
    for (const QByteArray& ehlo : {QByteArray("250-mail.test\r\n250 8BITMIME\r\n"), QByteArray("502 no EHLO\r\n")}) {
        MemoryClient fresh;
        fresh.client.OpenSession();
        fresh.socket->settle();
        fresh.serverSends("220 mail.test\r\n");
        fresh.serverSends(ehlo);
        // The client answers the 502 with HELO, and the session does not open before that has its
        // own reply.
        if (ehlo.startsWith("502"))
            fresh.serverSends("250 hello\r\n");
        ASSERT_EQ(fresh.events.done, QList<Done>({{rqOpenSession, 0}}));
        EXPECT_FALSE(fresh.client.Capabilities().pipelining);
        const qsizetype before = fresh.socket->writes().size();
        fresh.client.SendMail();
        fresh.socket->settle();
        // The list runs to the end of the writes, so a RCPT sent too early would show up as a
        // second entry.
        EXPECT_EQ(fresh.socket->writes().mid(before), QByteArrayList({"MAIL FROM:<a@test>\r\n"}));
        fresh.serverSends("250 s\r\n");
        EXPECT_EQ(fresh.socket->writes().mid(before + 1), QByteArrayList({"RCPT TO:<b@test>\r\n"}));
    }
}

// What is refused before anything is sent stays so: an international
// address without SMTPUTF8 fails at once, a header line broken by
// OnProcessHeader refuses the call.
TEST_F(PipeliningTest, RefusalsBeforeTheGroupSendNothing)
{
    open();
    const qsizetype before = socket->writes().size();
    client.RcptName = QStringList{QStringLiteral("jörg@test")};
    client.SendMail();
    socket->settle();
    EXPECT_EQ(events.done.last(), Done(rqSendMail, 553));
    EXPECT_EQ(client.ErrorMessage(), "The server does not accept international addresses (SMTPUTF8)");

    client.RcptName = QStringList{QStringLiteral("b@test")};
    client.OnProcessHeader = [](TCustomSmtpClient*, QStringList& lines) { lines << QStringLiteral("X-Bad: a\r\nb"); };
    EXPECT_THROW(client.SendMail(), SmtpException);
    EXPECT_EQ(client.State(), csReady);
    socket->settle();
    EXPECT_EQ(socket->writes().size(), before);
    EXPECT_EQ(events.done.size(), 2);
}

// Postfix's smtp-sink on a free loopback port, dumping every transaction
// to one file, for the life of the object.
class SmtpSink {
public:
    explicit SmtpSink(const QStringList& options)
    {
        QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7777)); // smtp-sink runs as nobody
        QStringList args = options;
        if (testsupport::runningAsRoot())
            args << QStringLiteral("-u") << QStringLiteral("nobody");
        args << QStringLiteral("-D") << dumpFile() << QStringLiteral("127.0.0.1:%1").arg(port) << QStringLiteral("16");
        m_process.start(QStringLiteral("/usr/sbin/smtp-sink"), args);
        for (int i = 0; i < 100 && !listening(); ++i)
            QThread::msleep(50);
    }
    ~SmtpSink()
    {
        m_process.terminate();
        m_process.waitForFinished(5000);
    }

    // Initialised before the constructor body runs, which needs it for the arguments and for
    // probing.
    const quint16 port = testsupport::freePort();
    QByteArray dump() const
    {
        QFile file(dumpFile());
        // A dump that cannot be opened reads as empty, so the checks on its contents fail rather
        // than the read.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QString dumpFile() const { return m_dir.filePath(QStringLiteral("dump")); }
    bool listening() const
    {
        QTcpSocket probe;
        probe.connectToHost(QStringLiteral("127.0.0.1"), port);
        return probe.waitForConnected(100);
    }
    QTemporaryDir m_dir;
    QProcess m_process;
};

// Three messages on one session: with the offer, each transaction's
// commands are all shown before the first of their replies.
void sendThree(TSyncSmtpCli& client, ClientEvents& events, quint16 port)
{
    aim(client, port);
    // The second line begins with a dot, which SMTP doubles on the wire. The sink test looks for
    // it with a single dot.
    client.OnGetData = bodyOf({"first line", ".dot line", "last line"});
    client.BodyText = btAscii;
    // A failure here returns from this helper only; the calling test carries on with its own
    // checks.
    ASSERT_TRUE(client.OpenSessionSync()) << client.ErrorMessage().toStdString();
    for (int i = 0; i < 3; ++i) {
        // Message 0 goes to r0 and s0, message 1 to r1 and s1, so each recipient found at the
        // server points to one message.
        client.RcptName = QStringList{QStringLiteral("r%1@test").arg(i), QStringLiteral("s%1@test").arg(i)};
        client.HdrTo = client.RcptName.first();
        client.HdrSubject = QStringLiteral("Message %1").arg(i);
        EXPECT_TRUE(client.SendMailSync()) << client.ErrorMessage().toStdString();
    }
    EXPECT_TRUE(client.QuitSync()) << client.ErrorMessage().toStdString();
    EXPECT_EQ(events.commands.filter(QStringLiteral("MAIL FROM")).size(), 3);
}

bool commandsBeforeReplies(const QStringList& display)
{
    // Names the recipients of message 0. The sender is the same in all three messages, so the
    // search lands on the first transaction and judges that one.
    return shownTogether(display, {"> MAIL FROM:<a@test>", "> RCPT TO:<r0@test>", "> RCPT TO:<s0@test>", "> DATA"});
}

TEST(PipeliningServers, SmtpSinkTakesPipelinedTransactions)
{
    // Matters just for root, where the sink changes to nobody and every folder above the dump must
    // let that user through. Run by an ordinary user, the sink keeps that user's rights.
    const QString closed = testsupport::firstFolderClosedToOthers(QDir::tempPath());
    if (testsupport::runningAsRoot() && !closed.isEmpty())
        GTEST_SKIP() << "smtp-sink, running as nobody, cannot pass " << closed.toStdString()
                     << " on the way to its dump file";
    for (const bool offered : {true, false}) {
        // Each round has its own sink and so its own dump file, which is why the body is counted 3
        // times below and not 6.
        SmtpSink sink(offered ? QStringList() : QStringList{QStringLiteral("-p")}); // -p: no PIPELINING offer
        TSyncSmtpCli client;
        ClientEvents events(client);
        sendThree(client, events, sink.port);
        EXPECT_EQ(client.Capabilities().pipelining, offered);
        EXPECT_EQ(commandsBeforeReplies(events.display), offered);
        const QByteArray dump = sink.dump();
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(dump.contains(QStringLiteral("X-Rcpt-Args: <s%1@test>\n").arg(i).toLatin1())) << offered;
            EXPECT_TRUE(dump.contains(QStringLiteral("Subject: Message %1\n").arg(i).toLatin1())) << offered;
        }
        EXPECT_EQ(dump.count("\nfirst line\n.dot line\nlast line\n"), 3) << offered;
    }
}

TEST(PipeliningServers, AiosmtpdDoesNotOfferItAndTakesEachCommandInTurn)
{
    testsupport::TlsSmtpd server(testsupport::TlsSmtpd::plainOptions());
    TSyncSmtpCli client;
    ClientEvents events(client);
    sendThree(client, events, server.port());
    EXPECT_FALSE(client.Capabilities().pipelining);
    EXPECT_FALSE(commandsBeforeReplies(events.display));
    // Stops the test if an envelope is missing, since the next line reads index 2.
    ASSERT_EQ(server.envelopes().size(), 3);
    EXPECT_EQ(server.envelopes()[2].rcptTo, QList<QByteArray>({"r2@test", "s2@test"}));
}

} // namespace
