// The body as rows of text (BodyRows): the client declares them itself and
// keeps every row whole, against a real server (aiosmtpd) whose messages a
// strict parser reads back.
#include "clientevents.h"
#include "tests/support/strictmail.h"
#include "tests/support/testsupport.h"
#include "tests/support/tlsservers.h"
#include "transport/syncsmtpcli.h"

#include <gtest/gtest.h>

namespace {

using testsupport::TlsSmtpd;

QByteArray messageHeader(const QByteArray& message)
{
    return message.left(message.indexOf("\r\n\r\n") + 2);
}

QByteArray messageBody(const QByteArray& message)
{
    return message.mid(message.indexOf("\r\n\r\n") + 4);
}

// The rows as a strict reader gives the decoded text back: each row ended by LF.
QString readBack(const QStringList& rows)
{
    return (rows + QStringList{""}).join(QLatin1Char('\n'));
}

// A client on one session to server, one message after the other.
class RowsClient {
public:
    explicit RowsClient(const TlsSmtpd& server)
    {
        aim(client, server.port());
        client.FromName = client.HdrFrom = QStringLiteral("sender@example.com");
        client.RcptName = QStringList{QStringLiteral("ann@example.com")};
        client.HdrTo = client.RcptName.first();
        client.HdrSubject = QStringLiteral("rows");
        client.Timeout = 10;
        EXPECT_TRUE(client.OpenSessionSync()) << client.ErrorMessage().toStdString();
    }
    ~RowsClient() { client.QuitSync(); }

    bool send(const QStringList& rows)
    {
        client.SetBodyRows(rows);
        const bool sent = client.SendMailSync();
        EXPECT_TRUE(sent) << client.ErrorMessage().toStdString();
        return sent;
    }

    TSyncSmtpCli client;
    ClientEvents events{client};
};

} // namespace

// Whatever the user types, every message is one a strict reader takes
// without a defect and reads back exactly: a 7-bit header with encoded-words,
// and the body declared by what its rows are: 7bit for ASCII rows, 8bit for
// 8-bit rows where the server offers 8BITMIME, else quoted-printable, as for
// any row that does not fit a line on the wire once a leading dot is doubled.
TEST(BodyRows, EveryTextArrivesAsTypedInAMessageAStrictParserTakes)
{
    enum Kind { Ascii, EightBit, Quoted };
    const QString longWords = QString(QStringLiteral("word ")).repeated(60).trimmed() + QStringLiteral("!!!!");
    const QString greekWords = QString(QStringLiteral("Ελληνικά ")).repeated(34).trimmed();
    const struct Case {
        const char* what;
        QString name, subject;
        QStringList rows;
        Kind kind;
    } cases[] = {
        {"ASCII", "Jane Doe", "Hello world", {"Plain text.", "", "Two lines."}, Ascii},
        {"ASCII name with specials", "Doe, Jane \"JD\" (home)", "Re: [list] a=b", {"x = y; a=b"}, Ascii},
        {"Latin-1", "Zoë Müller", "Café news", {"Grüße aus Köln, señor.", "ÿ and à"}, EightBit},
        {"euro and curly quotes", "“Jo” ‘Jay’", "Price: 5 € — “quoted”", {"It costs 5 € „exactly“ ‘now’."}, EightBit},
        {"Greek", "Αλέξης", "Καλημέρα κόσμε", {"Γειά σου κόσμε"}, EightBit},
        {"Cyrillic", "Иван Петров", "Привет, мир", {"Съешь же ещё этих мягких французских булок"}, EightBit},
        {"Chinese", "张伟", "你好，世界", {"我能吞下玻璃而不伤身体。"}, EightBit},
        {"Japanese", "山田太郎", "こんにちは世界、カタカナ", {"いろはにほへと ちりぬるを"}, EightBit},
        {"Arabic", "محمد", "مرحبا بالعالم", {"أنا قادر على أكل الزجاج"}, EightBit},
        {"emoji", "Party 🎉", "Fun 😀🎉 time", {"🎉🎉 and 😀"}, EightBit},
        {"300-character subjects", "Jane", longWords, {greekWords}, EightBit},
        {"300-character Greek subject", "Jane", greekWords, {"ok"}, Ascii},
        {"lines starting with a dot",
         "Jane",
         "dots",
         {".", ".é starts with a dot", "..two", "trailing space "},
         EightBit},
        {"a 998-character row", "Jane", "fits", {QString(998, QLatin1Char('z')), "next"}, Ascii},
        {"a 997-character row starting with a dot", "Jane", "fits", {"." + QString(996, QLatin1Char('w'))}, Ascii},
        {"a 998-character row starting with a dot",
         "Jane",
         "dot",
         {"." + QString(997, QLatin1Char('d')), "next"},
         Quoted},
        {"a 998-byte 8-bit row starting with a dot",
         "Jane",
         "dot",
         {QStringLiteral(".é") + QString(995, QLatin1Char('e')), "next"},
         Quoted},
        {"a 999-character row", "Jane", "long", {QString(999, QLatin1Char('y'))}, Quoted},
        {"a subject that starts with blanks", "Jane", "   three blanks  first ", {"ok"}, Ascii},
        {"a subject that starts with a tab", "Jane", "\t tabbed", {"ok"}, Ascii},
        {"a subject of blanks", "Jane", "  ", {"ok"}, Ascii},
        {"blanks before a long non-ASCII subject", "Jane", "  " + greekWords, {"ok"}, Ascii},
        {"a 5000-character line",
         "Jane",
         "long",
         {QString(QStringLiteral("ab€ ")).repeated(1250), "ASCII next", QString(5000, QLatin1Char('q'))},
         Quoted},
        {"no rows", "Jane", "empty", {}, Ascii},
    };
    for (const bool eightBitMime : {true, false}) {
        TlsSmtpd::Options options = TlsSmtpd::plainOptions();
        options.eightBitMime = eightBitMime;
        TlsSmtpd server(options);
        RowsClient rows(server);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (eightBitMime ? ", 8BITMIME" : ", 7-bit server"));
            rows.client.HdrFrom = c.name + QStringLiteral(" <sender@example.com>");
            rows.client.HdrSubject = c.subject;
            if (!rows.send(c.rows))
                continue;
            const QList<QByteArray> messages = server.messages();
            ASSERT_FALSE(messages.isEmpty());
            const QByteArray& message = messages.last();
            const QByteArray header = messageHeader(message);
            for (const QByteArray& line : header.split('\n')) {
                EXPECT_LE(line.size(), 79) << line.constData(); // 78 and the CR
                for (const char byte : line)
                    EXPECT_LT(uchar(byte), 128) << line.constData();
            }
            const bool asItIs = c.kind == Ascii || (c.kind == EightBit && eightBitMime);
            const QByteArray encoding = c.kind == Ascii ? "7bit" : asItIs ? "8bit" : "quoted-printable";
            const QByteArray charset = c.kind == Ascii ? "us-ascii" : "utf-8";
            EXPECT_TRUE(header.contains("\r\nContent-Type: text/plain; charset=\"" + charset + "\"\r\n"))
                << header.constData();
            EXPECT_TRUE(header.contains("\r\nContent-Transfer-Encoding: " + encoding + "\r\n")) << header.constData();
            EXPECT_EQ(rows.client.BodyTransferEncoding(), encoding);
            EXPECT_EQ(rows.client.BodyCharSet(), QString::fromLatin1(charset));
            for (const QByteArray& line : messageBody(message).split('\n'))
                EXPECT_LE(line.size(), asItIs ? 999 : 77); // with its CR (the dots are undone)
            const testsupport::StrictMail mail = testsupport::strictlyParsed(message);
            EXPECT_EQ(mail.defects, QStringList{}) << message.constData();
            EXPECT_EQ(mail.subject, c.subject);
            EXPECT_EQ(mail.fromName, c.name);
            EXPECT_EQ(mail.fromAddress, "sender@example.com");
            EXPECT_EQ(mail.body, readBack(c.rows));
        }
        EXPECT_EQ(server.messages().size(), std::size(cases));
        // 8-bit text goes as it is only where the server takes it.
        const QString transcript = server.transcript();
        EXPECT_EQ(transcript.contains(QStringLiteral("BODY=8BITMIME")), eightBitMime) << transcript.toStdString();
    }
}

// A row longer than the client's line buffer, or one whose leading dot would
// take it past the line limit, cannot go as it is: the body goes in
// quoted-printable and every row arrives whole, however its pieces fall.
// Rows that fit go as they are, dot-stuffed, also the empty body.
TEST(BodyRows, RowsArriveWholeAndUnchanged)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    RowsClient rows(server);
    const QStringList longRows = {".starts with a dot",
                                  QString(2500, QLatin1Char('x')),
                                  QLatin1Char('.') + QString(1500, QLatin1Char('y')),
                                  QString(TCustomSmtpClient::MaxLineLength, QLatin1Char('f')),
                                  QString(2 * TCustomSmtpClient::MaxLineLength, QLatin1Char('t')),
                                  QString(998, QLatin1Char('z')),
                                  QLatin1Char('.') + QString(997, QLatin1Char('w')),
                                  "",
                                  "end"};
    ASSERT_TRUE(rows.send(longRows));
    ASSERT_TRUE(rows.send({".", "..", "fits as it is"}));
    ASSERT_TRUE(rows.send({}));

    const QList<QByteArray> messages = server.messages();
    ASSERT_EQ(messages.size(), 3);
    EXPECT_TRUE(messages[0].contains("\r\nContent-Transfer-Encoding: quoted-printable\r\n"));
    for (const QByteArray& line : messageBody(messages[0]).split('\n'))
        EXPECT_LE(line.size(), 77); // with its CR
    const testsupport::StrictMail mail = testsupport::strictlyParsed(messages[0]);
    EXPECT_EQ(mail.defects, QStringList{});
    EXPECT_EQ(mail.body, readBack(longRows));

    EXPECT_TRUE(messages[1].contains("\r\nContent-Transfer-Encoding: 7bit\r\n"));
    EXPECT_EQ(messageBody(messages[1]), ".\r\n..\r\nfits as it is\r\n");
    EXPECT_TRUE(rows.events.display.contains("> ...")); // dot-stuffed on the wire
    EXPECT_TRUE(messages[2].contains("\r\nContent-Transfer-Encoding: 7bit\r\n"));
    EXPECT_EQ(messageBody(messages[2]), "");
}

// Where the body comes from: OnGetData wins while it is hooked, and then
// BodyText and CharSet declare it; once it is unhooked the rows are sent
// again, declared by the client. Rows given during a transfer are the next
// message's.
TEST(BodyRows, OnGetDataWinsAndRowsChangeBetweenMessagesOnly)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    RowsClient rows(server);
    rows.client.SetBodyRows({"Grüße"});
    rows.client.OnGetData = bodyOf({"pulled line"});
    rows.client.BodyText = btAscii;
    rows.client.CharSet = QStringLiteral("iso-8859-1");
    EXPECT_TRUE(rows.client.SendMailSync());
    rows.client.OnGetData = nullptr;
    EXPECT_TRUE(rows.client.SendMailSync());

    rows.client.SetBodyRows({"first row", "second row"});
    const TSmtpDisplay trace = rows.client.OnDisplay;
    rows.client.OnDisplay = [&](TCustomSmtpClient* sender, const QString& line) {
        trace(sender, line);
        if (line == QLatin1String("> first row"))
            sender->SetBodyRows({"replaced"});
    };
    EXPECT_TRUE(rows.client.SendMailSync());
    EXPECT_TRUE(rows.client.SendMailSync());

    const QList<QByteArray> messages = server.messages();
    ASSERT_EQ(messages.size(), 4);
    EXPECT_TRUE(messages[0].contains("\r\nContent-Type: text/plain; charset=\"iso-8859-1\"\r\n"));
    EXPECT_TRUE(messages[0].contains("\r\nContent-Transfer-Encoding: 7bit\r\n"));
    EXPECT_EQ(messageBody(messages[0]), "pulled line\r\n");
    EXPECT_TRUE(messages[1].contains("\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n"));
    EXPECT_TRUE(messages[1].contains("\r\nContent-Transfer-Encoding: 8bit\r\n"));
    EXPECT_EQ(testsupport::strictlyParsed(messages[1]).body, "Grüße\n");
    EXPECT_EQ(messageBody(messages[2]), "first row\r\nsecond row\r\n");
    EXPECT_EQ(messageBody(messages[3]), "replaced\r\n");
}

// With attachments the rows are the text part, declared by what they are,
// and the message's own encoding follows the text part's.
TEST(BodyRows, WithAttachmentsTheRowsAreTheTextPart)
{
    testsupport::TempFolder folder;
    TlsSmtpd server(TlsSmtpd::plainOptions());
    RowsClient rows(server);
    const QString file = folder.write(QStringLiteral("notes.txt"), "attached\n");
    for (const QStringList& body : {QStringList{"plain", ".dot"}, QStringList{"Grüße aus Köln"}}) {
        rows.client.SetEmailFiles({file});
        ASSERT_TRUE(rows.send(body));
    }

    const QList<QByteArray> messages = server.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].contains("\r\nContent-Type: text/plain; charset=\"us-ascii\"\r\n"));
    EXPECT_TRUE(messages[1].contains("\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n"));
    EXPECT_TRUE(messageHeader(messages[1]).contains("\r\nContent-Transfer-Encoding: 8bit\r\n"));
    const QList<QStringList> bodies = {{"plain", ".dot"}, {"Grüße aus Köln"}};
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const testsupport::StrictMail mail = testsupport::strictlyParsed(messages[i]);
        EXPECT_EQ(mail.defects, QStringList{}) << messages[i].constData();
        EXPECT_EQ(mail.body, readBack(bodies[i]));
        EXPECT_EQ(mail.attachments.size(), 1);
    }
}
