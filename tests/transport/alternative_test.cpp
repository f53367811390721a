// A text with its HTML twin (multipart/alternative), on its own and with
// attachments, sent to a real server (aiosmtpd on loopback) and read back
// by a strict standard parser.
#include "clientevents.h"
#include "tests/support/strictmail.h"
#include "tests/support/testsupport.h"
#include "tests/support/tlsservers.h"
#include "transport/syncsmtpcli.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using testsupport::TempFolder;
using testsupport::TlsSmtpd;

// Sends rows of text with an HTML body over one open session per test and checks what the server
// stored. The fixture starts the server and opens the session, and send() hands back the stored
// bytes of the new message. The tests look at those bytes for header lines, boundaries and line
// lengths, and at the strict parser's result for structure and content. A derived fixture runs the
// encoding table twice, with and without 8BITMIME on offer.
QByteArrayList linesOf(const QByteArray& message)
{
    // A message that ends in CR LF gives an empty last element: "a\r\nb\r\n" becomes "a", "b", "".
    // The expected lists therefore end in "".
    QByteArrayList lines = message.split('\n');
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    return lines;
}

// The message without its Date and Message-ID lines, which differ each time.
QByteArray withoutStamps(const QByteArray& message)
{
    QByteArrayList lines = linesOf(message);
    // This looks at the body's lines too, so a row that starts with "Date: " would drop out of the
    // comparison.
    lines.removeIf([](const QByteArray& line) { return line.startsWith("Date: ") || line.startsWith("Message-ID: "); });
    return lines.join('\n');
}

// The server has to be built with its options, so the 8BITMIME choice comes in through the
// constructor, before SetUp opens the session.
class AlternativeTest : public ::testing::Test {
protected:
    explicit AlternativeTest(bool eightBitMime = true) : server(options(eightBitMime)) {}

    // Static, because the constructor calls it while the server member is still to be built.
    static TlsSmtpd::Options options(bool eightBitMime)
    {
        TlsSmtpd::Options options = TlsSmtpd::plainOptions();
        options.eightBitMime = eightBitMime;
        return options;
    }

    // A failed ASSERT here makes gtest skip the test's body, so the tests can count on an open
    // session.
    void SetUp() override
    {
        aim(client, server.port());
        client.HdrFrom = QStringLiteral("a@test");
        client.HdrTo = QStringLiteral("b@test");
        client.HdrSubject = QStringLiteral("twins");
        ASSERT_TRUE(client.OpenSessionSync()) << client.ErrorMessage().toStdString();
    }

    // An empty html takes away the HTML body of the message before. The checks inside are EXPECT
    // because gtest's ASSERT cannot be used in a function that returns a value.
    QByteArray send(const QStringList& rows, const QByteArray& html)
    {
        client.SetBodyRows(rows);
        client.SetHtmlBody(html);
        // Counted before sending, so that a message that never arrived gives an empty result and
        // not the one before it.
        const qsizetype before = server.messages().size();
        EXPECT_TRUE(client.SendMailSync()) << client.ErrorMessage().toStdString();
        const QList<QByteArray> messages = server.messages();
        return messages.size() > before ? messages.last() : QByteArray();
    }

    // Members are destroyed in reverse order, so the client goes while its server still runs.
    TlsSmtpd server;
    TempFolder folder;
    TSyncSmtpCli client;
};

TEST_F(AlternativeTest, TheAlternativeMessageLineByLine)
{
    const QByteArray message = send({"# Hi", "", "caf\u00e9"}, "<h1>Hi</h1>\n<p>caf\xc3\xa9</p>\n");

    // fromLatin1 maps each byte to one character, so the UTF-8 bytes in the message cannot upset
    // the match and the captured boundary converts back unchanged.
    const QRegularExpression boundaryLine(QStringLiteral("\r\n\tboundary=\"(= Alternative Boundary \\d{10})\"\r\n"));
    const QRegularExpressionMatch match = boundaryLine.match(QString::fromLatin1(message));
    ASSERT_TRUE(match.hasMatch()) << message.constData();
    const QByteArray b = match.captured(1).toLatin1();
    const QByteArrayList lines = linesOf(message);
    ASSERT_GE(lines.size(), 9);
    EXPECT_EQ(lines.mid(3, 4),
              QByteArrayList({"Mime-Version: 1.0", "Content-Type: multipart/alternative;", "\tboundary=\"" + b + "\"",
                              "Content-Transfer-Encoding: 8bit"}));
    // The empty line before each boundary comes from the line break that belongs to the boundary.
    // The text part itself ends with the line break after its last row.
    EXPECT_EQ(lines.mid(9),
              QByteArrayList({
                  "", // after the Date and Message-ID lines
                  "This is a multipart MIME message.",
                  "",
                  "--" + b,
                  "Content-Type: text/plain; charset=\"utf-8\"",
                  "Content-Transfer-Encoding: 8bit",
                  "",
                  "# Hi",
                  "",
                  "caf\xc3\xa9",
                  "",
                  "--" + b,
                  "Content-Type: text/html; charset=\"utf-8\"",
                  "Content-Transfer-Encoding: 8bit",
                  "",
                  "<h1>Hi</h1>",
                  "<p>caf\xc3\xa9</p>",
                  "",
                  "--" + b + "--",
                  "",
              }))
        << message.constData();
}

// The HTML part goes as it is while its lines fit the wire and it is ASCII,
// or 8-bit in a message that goes as 8-bit data (its text is 8-bit and the
// server offers 8BITMIME); else in quoted-printable. Either way a strict
// parser reads both parts back as they were.
class AlternativeEncodings : public AlternativeTest, public ::testing::WithParamInterface<bool> {
protected:
    // GetParam is static in gtest, so it can be called before the WithParamInterface base is
    // built.
    AlternativeEncodings() : AlternativeTest(GetParam()) {}
};

TEST_P(AlternativeEncodings, BothPartsArriveAsTheyWere)
{
    // The encodings are those of the HTML part. "UTF-8 beside ASCII text" is quoted-printable even
    // with 8BITMIME, as its ASCII text keeps the message 7-bit. The long UTF-8 line has 500
    // two-byte characters and 7 bytes of tags, 1007 bytes in all, while the line of 998 still goes
    // as it is.
    const struct {
        const char* what;
        QStringList rows;
        QByteArray html;
        const char* encoding;        // with 8BITMIME
        const char* encodingWithout; // without
    } cases[] = {
        {"ASCII", {"Hello"}, "<p>Hello</p>\n", "7bit", "7bit"},
        {"lines that start with a dot", {".", ".x"}, "<p>\n.</p>\n.\n..two\n", "7bit", "7bit"},
        {"UTF-8",
         {"Gr\u00fc\u00dfe \U0001F600"},
         "<p>Gr\xc3\xbc\xc3\x9f"
         "e \xf0\x9f\x98\x80</p>\n",
         "8bit",
         "quoted-printable"},
        {"UTF-8 beside ASCII text", {"&copy;"}, "<p>\xc2\xa9</p>\n", "quoted-printable", "quoted-printable"},
        {"UTF-8 that starts with a dot", {"\u00e9"}, ".\xc3\xa9\n", "8bit", "quoted-printable"},
        {"a line longer than the wire takes",
         {"long"},
         "<p>" + QByteArray(1200, 'x') + "</p>\n",
         "quoted-printable",
         "quoted-printable"},
        {"a long UTF-8 line",
         {"\u00e9"},
         "<p>" + QByteArray("\xc3\xa9").repeated(500) + "</p>\n",
         "quoted-printable",
         "quoted-printable"},
        {"a 998-character line", {"fits"}, QByteArray(998, 'y') + "\n", "7bit", "7bit"},
        {"CR LF line ends and no last one", {"crlf"}, "<p>a</p>\r\n<p>b</p>", "7bit", "7bit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray message = send(c.rows, c.html);
        const QByteArray encoding = GetParam() ? c.encoding : c.encodingWithout;
        // Both header lines are matched together, since the text part has an encoding line of its
        // own that could match alone.
        EXPECT_TRUE(message.contains(
            "Content-Type: text/html; charset=\"utf-8\"\r\nContent-Transfer-Encoding: " + encoding + "\r\n"))
            << message.constData();
        for (const QByteArray& line : message.split('\n'))
            EXPECT_LE(line.size(), 999); // with its CR
        const testsupport::StrictMail mail = testsupport::strictlyParsed(message);
        EXPECT_EQ(mail.defects, QStringList{}) << message.constData();
        EXPECT_EQ(mail.structure, QStringList({"multipart/alternative", "text/plain", "text/html"}));
        // The added empty row gives the last row its line end: ".", ".x" is expected as ".\n.x\n".
        EXPECT_EQ(mail.body, (c.rows + QStringList{QString()}).join(QLatin1Char('\n')));
        // The parser's text has LF line ends and a last one, so "<p>a</p>\r\n<p>b</p>" is expected
        // as "<p>a</p>\n<p>b</p>\n".
        QByteArray html = QByteArray(c.html).replace("\r\n", "\n");
        if (!html.endsWith('\n'))
            html.append('\n');
        EXPECT_EQ(mail.html, QString::fromUtf8(html));
    }
}

INSTANTIATE_TEST_SUITE_P(EightBitMime, AlternativeEncodings, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& offered) {
                             // gtest makes this part of the test's name, so it must be unique and
                             // hold no blanks or punctuation.
                             return offered.param ? "Offered" : "NotOffered";
                         });

TEST_F(AlternativeTest, WithFilesTheAlternativeIsTheFirstPartOfTheMixedMessage)
{
    // The length is given because the data starts with a NUL, where a plain literal would end: 3
    // bytes and the 7 of " binary".
    const QByteArray bytes("\x00\x01\xff binary", 10);
    client.SetEmailFiles(
        {folder.write(QStringLiteral("data.bin"), bytes), folder.write(QStringLiteral("notes.txt"), "notes\n")});
    const QByteArray message = send({"Text", "two"}, "<p>Text\ntwo</p>\n");

    EXPECT_TRUE(message.contains("\r\nContent-Type: multipart/mixed;\r\n\tboundary=\"= Multipart Boundary "))
        << message.constData();
    const testsupport::StrictMail mail = testsupport::strictlyParsed(message);
    EXPECT_EQ(mail.defects, QStringList{}) << message.constData();
    // The parts are listed depth first: the two twins follow their multipart/alternative, then
    // come the files in the order they were set.
    EXPECT_EQ(mail.structure,
              QStringList({"multipart/mixed", "multipart/alternative", "text/plain", "text/html",
                           "application/octet-stream", "text/plain"}));
    EXPECT_EQ(mail.body, QStringLiteral("Text\ntwo\n"));
    EXPECT_EQ(mail.html, QStringLiteral("<p>Text\ntwo</p>\n"));
    EXPECT_EQ(
        mail.attachments,
        (QList<testsupport::StrictAttachment>{{"data.bin", "application/octet-stream"}, {"notes.txt", "text/plain"}}));
}

// Without an HTML body the message is the plain one, byte for byte, also
// after messages that had one.
TEST_F(AlternativeTest, WithoutHtmlTheMessageIsThePlainOne)
{
    // The é makes the text 8-bit, so the plain message is declared as utf-8.
    const QStringList rows = {"Plain", "caf\u00e9"};
    const QByteArray plainFirst = send(rows, {});
    // Its result is not needed, as send() itself reports a failure. It leaves an HTML body behind
    // for the next call to clear.
    send(rows, "<p>x</p>\n");
    const QByteArray plainAfter = send(rows, {});
    EXPECT_EQ(withoutStamps(plainAfter), withoutStamps(plainFirst));
    EXPECT_TRUE(plainAfter.contains("\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n")) << plainAfter.constData();
    EXPECT_FALSE(plainAfter.contains("multipart")) << plainAfter.constData();
    EXPECT_EQ(client.HtmlBody(), QByteArray());
}

} // namespace
