// The Data request against a scripted server: the header block, the events
// around it, dot-stuffing and a header line that does not fit the line buffer.
#include "clientevents.h"
#include "tests/support/scriptedsmtpserver.h"
#include "transport/customsmtpclient.h"

#include <gtest/gtest.h>

namespace {

using testsupport::ScriptedSmtpServer;

// A session up to the go-ahead for the data, then more.
QStringList dataSession(const QStringList& more)
{
    return QStringList{"S: 220 mail.test", "C: EHLO client.test", "S: 250 mail.test", "C: DATA", "S: 354 go ahead"}
    + more;
}

// Header lines 1 to 8 as the client sends them with the fixture's fields.
QStringList headerLines()
{
    return {"C: From: a@test",
            "C: To: b@test",
            "C: Subject: hi",
            "C: Mime-Version: 1.0",
            "C: Content-Type: text/plain; charset=\"utf-8\"",
            "C: Content-Transfer-Encoding: 7bit",
            "C: Date: *",
            "C: Message-ID: <*"};
}

class TransferTest : public ::testing::Test {
protected:
    TCustomSmtpClient client;
    ClientEvents events{client};

    void openSession(const ScriptedSmtpServer& server)
    {
        aim(client, server.port());
        client.HdrFrom = QStringLiteral("a@test");
        client.HdrTo = QStringLiteral("b@test");
        client.HdrSubject = QStringLiteral("hi");
        client.BodyText = btAscii; // the lines as they are, dot-stuffed
        client.OpenSession();
        ASSERT_TRUE(events.waitForDone());
        ASSERT_EQ(events.done.last(), std::make_pair(rqOpenSession, quint16(0)));
    }

    quint16 data()
    {
        const qsizetype before = events.done.size();
        client.Data();
        if (!events.waitForDone(int(before) + 1))
            return 0xFFFF;
        EXPECT_EQ(events.done.last().first, rqData);
        return events.done.last().second;
    }
};

TEST_F(TransferTest, HeaderEventsBodyLinesAndDots)
{
    ScriptedSmtpServer server(dataSession(headerLines()
                                          + QStringList{"C: X-Added: by the handler", "C: ", "C: first", "C: ..",
                                                        "C: ...two", "C: ", "C: .", "S: 250 queued"}));
    openSession(server);
    QStringList processed;
    client.OnProcessHeader = [&](TCustomSmtpClient*, QStringList& lines) {
        processed = lines;
        lines.append(QStringLiteral("X-Added: by the handler"));
    };
    QList<int> headerSizes;
    client.OnHeaderLine = [&](TCustomSmtpClient*, char* line, int size) {
        headerSizes << size;
        if (qstrcmp(line, "Subject: x") == 0) // may rewrite the line in place
            qstrcpy(line, "Subject: hi");
    };
    client.HdrSubject = QStringLiteral("x");
    QList<int> lineNums;
    const TSmtpGetDataEvent body = bodyOf({"first", ".", "..two", ""});
    client.OnGetData = [&](TCustomSmtpClient* sender, int lineNum, char* line, int maxLen, bool& more) {
        lineNums << lineNum;
        EXPECT_EQ(maxLen, 1023);
        EXPECT_TRUE(more);
        body(sender, lineNum, line, maxLen, more);
    };

    EXPECT_EQ(data(), 0);
    EXPECT_TRUE(server.finished()) << server.failure().toStdString();
    EXPECT_EQ(processed.size(), 8);
    EXPECT_EQ(processed.first(), "From: a@test");
    EXPECT_EQ(headerSizes, QList<int>(10, 1024)); // eight lines, the handler's, the blank line
    EXPECT_EQ(lineNums, QList<int>({1, 2, 3, 4, 5}));
    // Header lines are not traced; body lines are, as sent; "." is a command.
    EXPECT_EQ(events.display.mid(events.display.indexOf("< 354 go ahead") + 1),
              QStringList({"> first", "> ..", "> ...two", "> ", "> .", "< 250 queued"}));
    EXPECT_EQ(events.commands.mid(1), QStringList({"DATA", "."}));
}

TEST_F(TransferTest, WithoutABodyTheHeaderIsFollowedByTheEnd)
{
    ScriptedSmtpServer server(dataSession(headerLines() + QStringList{"C: ", "C: .", "S: 250 queued"}));
    openSession(server);
    EXPECT_EQ(data(), 0);
    EXPECT_TRUE(server.finished()) << server.failure().toStdString();

    // A handler that ends the body at once gives the same message.
    ScriptedSmtpServer again(dataSession(headerLines() + QStringList{"C: ", "C: .", "S: 550 no thanks"}));
    TCustomSmtpClient other;
    ClientEvents seen(other);
    aim(other, again.port());
    other.HdrFrom = QStringLiteral("a@test");
    other.HdrTo = QStringLiteral("b@test");
    other.HdrSubject = QStringLiteral("hi");
    other.BodyText = btAscii;
    other.OnGetData = [](TCustomSmtpClient*, int, char*, int, bool& more) { more = false; };
    other.OpenSession();
    ASSERT_TRUE(seen.waitForDone());
    other.Data();
    ASSERT_TRUE(seen.waitForDone(2));
    EXPECT_EQ(seen.done.last(), std::make_pair(rqData, quint16(550)));
    EXPECT_EQ(other.ErrorMessage(), "550 no thanks");
    EXPECT_TRUE(again.finished()) << again.failure().toStdString();
}

// A header line that does not fit the usual buffer goes out whole (body
// lines are cut to the line limit: MemoryEngineTest). The client folds its
// own fields; a handler's line goes as it is.
TEST_F(TransferTest, ALongHeaderLineGoesOutWhole)
{
    const QString value(1500, QLatin1Char('s'));
    ScriptedSmtpServer server(
        dataSession(headerLines() + QStringList{"C: X-Long: " + value, "C: ", "C: .", "S: 250 queued"}));
    openSession(server);
    client.OnProcessHeader = [&](TCustomSmtpClient*, QStringList& lines) {
        lines.append(QStringLiteral("X-Long: ") + value);
    };
    QList<int> headerSizes;
    client.OnHeaderLine = [&](TCustomSmtpClient*, char* line, int size) {
        headerSizes << size;
        EXPECT_LT(int(qstrlen(line)), size);
    };
    EXPECT_EQ(data(), 0);
    EXPECT_TRUE(server.finished()) << server.failure().toStdString();
    EXPECT_EQ(headerSizes[8], int(qstrlen("X-Long: ")) + 1500 + 1);
}

} // namespace
