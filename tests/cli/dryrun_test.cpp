// `skyvane send --dry-run DIR`: the messages a run would send, as files,
// with the checks of a real run and none of its bookkeeping.
#include "tests/cli/skyvanefolder.h"
#include "tests/cli/slowsink.h"
#include "tests/support/strictmail.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using testsupport::SkyvaneFolder;
using testsupport::SlowSink;

// Runs the send command with --dry-run and reads back the files it leaves. SetUp writes settings
// that point to a local mail server, a list and a message; dryRun puts their paths on the command
// line, and filesIn and dataFolderFiles show what the run wrote. The server is a working one, so a
// run that did connect would leave traces in the sink. A test may point list at another file
// before it calls dryRun, which reads the member at each call.
class SkyvaneDryRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.writeSettings({QStringLiteral("MailServer=127.0.0.1"), QStringLiteral("SmtpPort=") + sink.portText(),
                              QStringLiteral("From=Zoë <sender@example.com>"), QStringLiteral("SignOn=tester.example"),
                              QStringLiteral("Retries=1")});
        list = folder.writeList(QStringLiteral("readers.ema"), addresses);
        message = folder.writeMessage(QStringLiteral("offer.ems"), subject, rows);
    }

    // The directory is a name inside the test's folder. The tests don't create it, the command
    // does, and the further options come after it.
    SkyvaneFolder::Finished dryRun(const QString& dir, const QStringList& options = {})
    {
        return folder.run(QStringList{"send", list, message, "--dry-run", folder.dir.path(dir)} + options);
    }
    // Sorted by name, and as the names start with a six-digit number, that is the order of the
    // messages. A directory that doesn't exist gives an empty list, which is what a refused run is
    // checked for.
    QStringList filesIn(const QString& dir) const
    {
        return QDir(folder.dir.path(dir)).entryList(QDir::Files, QDir::Name);
    }
    // Looks at the top folder only, not into the dry run's directory. A list written there as .csv
    // would match the last pattern too, so a test with such a list can't expect an empty answer.
    QStringList dataFolderFiles() const
    {
        return QDir(folder.dir.path()).entryList({"*.journal", "*.daycount", "*.csv"}, QDir::Files, QDir::Name);
    }

    SlowSink sink{0};
    SkyvaneFolder folder;
    // Letters outside ASCII, so the subject has to be encoded in the header and decoded again by
    // the parser to compare equal.
    const QString subject = QStringLiteral("Καλημέρα, an offer");
    // SMTP doubles a dot at the start of a row while it sends, so the dotted rows show whether the
    // file holds the message before or after that step. The € sign puts bytes above 127 into the
    // body.
    const QStringList rows = {QStringLiteral("Dear reader,"), QStringLiteral(".a row that starts with a dot"),
                              QStringLiteral("..and one with two"), QStringLiteral("5 € off")};
    // Each has its part: a plain one, one with characters that are replaced in a file name, one
    // with a space that the client refuses, and one that the first test puts into the suppression
    // file.
    const QStringList addresses = {QStringLiteral("ann@example.com"), QStringLiteral("o'neil/x@example.org"),
                                   QStringLiteral("two words@example.com"), QStringLiteral("left@example.net")};
    QString list;
    QString message;
};

QByteArray withoutDateAndMessageId(const QByteArray& message)
{
    // The multiline option lets ^ match at the start of each line, and the line end is removed
    // with the line: "Date: a", "Subject: b" becomes "Subject: b" with no gap. An envelope file
    // has no such line and comes back unchanged.
    static const QRegularExpression lines(QStringLiteral("^(Date|Message-ID): [^\r]*\r\n"),
                                          QRegularExpression::MultilineOption);
    return QString::fromUtf8(message).remove(lines).toUtf8();
}

// Each message the client would send, one file each, readable by a strict
// parser; the client's own refusal and the suppressed address get none.
// Nothing is sent and no journal, day count or report is written.
TEST_F(SkyvaneDryRun, WritesEachMessageAsItWouldFollowDataAndNothingElse)
{
    folder.dir.write(QStringLiteral("suppressed.txt"), "left@example.net\r\n");
    const SkyvaneFolder::Finished run = dryRun(QStringLiteral("out"));

    EXPECT_EQ(run.exitCode, 1) << run.err.constData(); // the client refused one
    EXPECT_EQ(filesIn(QStringLiteral("out")),
              (QStringList{"000001-ann@example.com.eml", "000001-ann@example.com.envelope",
                           "000002-o_neil_x@example.org.eml", "000002-o_neil_x@example.org.envelope"}));
    // The quote and the slash become underscores in the file name only; the envelope must carry
    // the address as it stands in the list.
    EXPECT_EQ(folder.dir.read(QStringLiteral("out/000002-o_neil_x@example.org.envelope")),
              "MAIL FROM:<sender@example.com> BODY=8BITMIME RCPT TO:<o'neil/x@example.org>\n");
    for (const QString& name :
         {QStringLiteral("000001-ann@example.com.eml"), QStringLiteral("000002-o_neil_x@example.org.eml")}) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = folder.dir.read(QStringLiteral("out/") + name);
        const testsupport::StrictMail mail = testsupport::strictlyParsed(bytes);
        EXPECT_EQ(mail.defects, QStringList{}) << bytes.constData();
        EXPECT_EQ(mail.subject, subject);
        EXPECT_EQ(mail.fromName, QStringLiteral("Zoë"));
        // The empty string added to the rows makes join end with a newline, as the last row of the
        // body has one too.
        EXPECT_EQ(mail.body, (rows + QStringList{QString()}).join(QLatin1Char('\n')));
        // The line break in front of the dot shows that it opens a row; with the dot doubled the
        // text would not be found.
        EXPECT_TRUE(bytes.contains("\r\n.a row that starts with a dot\r\n")) << bytes.constData(); // unstuffed
        EXPECT_TRUE(bytes.contains("\r\nList-Unsubscribe:")) << bytes.constData();
    }
    EXPECT_TRUE(run.outLines().contains(QStringLiteral("skipped left@example.net unsubscribed")))
        << run.out.constData();
    // Not even a greeting reached the server, which says more than that no message was delivered.
    EXPECT_TRUE(sink.commands.isEmpty());
    EXPECT_EQ(dataFolderFiles(), QStringList{});
}

// --format markdown sends the message's text and an HTML part written from
// it; the settings' format holds without the option, and the message file
// keeps only the text.
TEST_F(SkyvaneDryRun, FormatMarkdownSendsTheTextWithItsHtmlTwin)
{
    // The last row has HTML tags in it, to see what becomes of them in the HTML part.
    const QString markdown = folder.writeMessage(QStringLiteral("news.ems"), subject,
                                                 {QStringLiteral("# News"), QString(), QStringLiteral("- <b>one</b>")});
    const QByteArray messageFile = folder.dir.read(QStringLiteral("news.ems"));
    const SkyvaneFolder::Finished run = folder.run(
        {"send", list, markdown, "--dry-run", folder.dir.path(QStringLiteral("md")), "--format", "markdown"});
    EXPECT_EQ(run.exitCode, 1) << run.err.constData(); // the client refused one, as above
    const QByteArray bytes = folder.dir.read(QStringLiteral("md/000001-ann@example.com.eml"));
    const testsupport::StrictMail mail = testsupport::strictlyParsed(bytes);
    EXPECT_EQ(mail.defects, QStringList{}) << bytes.constData();
    // The container comes first, then its parts in order. In multipart/alternative the preferred
    // form stands last, so the HTML follows the text.
    EXPECT_EQ(mail.structure, QStringList({"multipart/alternative", "text/plain", "text/html"}));
    EXPECT_EQ(mail.body, QStringLiteral("# News\n\n- <b>one</b>\n"));
    // The tags of the row arrive escaped, so a reader sees them as text and not as bold type.
    EXPECT_TRUE(mail.html.contains(QStringLiteral("<h1>News</h1><ul><li>&lt;b&gt;one&lt;/b&gt;</li></ul>")))
        << mail.html.toStdString();
    EXPECT_EQ(mail.htmlErrors, QStringList{});
    EXPECT_EQ(folder.dir.read(QStringLiteral("news.ems")), messageFile);

    // Without the option the settings' format holds, as the window saved it.
    const auto structureOf = [&](const QString& dir, const QStringList& options) {
        // Each call gets a directory of its own, so a file from an earlier run can't be taken for
        // this one's result.
        folder.run(QStringList{"send", list, markdown, "--dry-run", folder.dir.path(dir)} + options);
        return testsupport::strictlyParsed(folder.dir.read(dir + QStringLiteral("/000001-ann@example.com.eml")))
            .structure;
    };
    // The settings from SetUp name no format, and plain text is what holds then.
    EXPECT_EQ(structureOf(QStringLiteral("plain"), {}), QStringList{"text/plain"});
    folder.writeSettings({QStringLiteral("MailServer=127.0.0.1"), QStringLiteral("SmtpPort=") + sink.portText(),
                          QStringLiteral("From=sender@example.com"), QStringLiteral("MessageFormat=Markdown")});
    EXPECT_EQ(structureOf(QStringLiteral("set"), {}),
              QStringList({"multipart/alternative", "text/plain", "text/html"}));
    // The settings still say Markdown here, so this shows that the option wins over them.
    EXPECT_EQ(structureOf(QStringLiteral("overridden"), {"--format", "plain"}), QStringList{"text/plain"});
}

// The same input gives the same files but for the Date and Message-ID lines.
TEST_F(SkyvaneDryRun, TwoDryRunsOfTheSameInputDifferOnlyInDateAndMessageId)
{
    dryRun(QStringLiteral("first"));
    dryRun(QStringLiteral("second"));
    const QStringList names = filesIn(QStringLiteral("first"));
    // The names must agree before the loop opens them in both directories, and the next check
    // keeps an empty list from passing with nothing compared.
    ASSERT_EQ(names, filesIn(QStringLiteral("second")));
    ASSERT_FALSE(names.isEmpty());
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray first = folder.dir.read(QStringLiteral("first/") + name);
        const QByteArray second = folder.dir.read(QStringLiteral("second/") + name);
        EXPECT_EQ(withoutDateAndMessageId(first), withoutDateAndMessageId(second));
        // Without this a pattern that matched nothing would go unnoticed whenever both runs fell
        // on the same values.
        if (name.endsWith(QLatin1String(".eml"))) {
            EXPECT_NE(withoutDateAndMessageId(first), first); // both lines were there
        }
    }
}

// The journal of a real run decides who a dry run leaves out, as it would
// for the next real run, and stays as it was.
TEST_F(SkyvaneDryRun, LeavesOutWhoTheJournalSaysHasItAndLeavesTheJournalAlone)
{
    const QString firstOnly = folder.writeList(QStringLiteral("first.ema"), addresses.mid(0, 1));
    // A real run to ann alone, so that a journal exists. It ends with 0 because the address the
    // client refuses is not on this short list.
    ASSERT_EQ(folder.run({"send", firstOnly, message}).exitCode, 0);
    ASSERT_EQ(sink.delivered, QStringList{QStringLiteral("ann@example.com")});
    // Taken after the real run, so names and bytes are those the dry runs must leave as they are.
    const QStringList bookkeeping = dataFolderFiles();
    QList<QByteArray> before;
    for (const QString& name : bookkeeping)
        before.append(folder.dir.read(name));

    // The journal says that ann has the message and no option says what to do about it, so the
    // command stops with 2 and writes no file.
    const SkyvaneFolder::Finished asked = dryRun(QStringLiteral("unanswered"));
    EXPECT_EQ(asked.exitCode, 2);
    EXPECT_EQ(filesIn(QStringLiteral("unanswered")), QStringList{});

    const SkyvaneFolder::Finished run = dryRun(QStringLiteral("out"), {"--skip-delivered"});
    EXPECT_EQ(run.exitCode, 1) << run.err.constData();
    // The numbers count the messages written, not the rows of the list: ann is skipped and the
    // refused address takes no number, so the fourth address gets 000002. It is not suppressed in
    // this test.
    EXPECT_EQ(filesIn(QStringLiteral("out")),
              (QStringList{"000001-o_neil_x@example.org.eml", "000001-o_neil_x@example.org.envelope",
                           "000002-left@example.net.eml", "000002-left@example.net.envelope"}));
    EXPECT_EQ(dataFolderFiles(), bookkeeping);
    for (qsizetype i = 0; i < bookkeeping.size(); ++i)
        EXPECT_EQ(folder.dir.read(bookkeeping[i]), before[i]) << bookkeeping[i].toStdString();
    EXPECT_EQ(sink.delivered.size(), 1);
}

// A list with columns sends to its address column; one that cannot be read
// as a table sends nothing, with the reason.
TEST_F(SkyvaneDryRun, AListWithColumnsSendsToItsAddressColumnAndABadOneToNobody)
{
    // The semicolon divides the cells, but the one inside the quotes belongs to its cell, so the
    // row of Ann has 3 cells. The row of Cid has 1.
    list = folder.dir.write(QStringLiteral("people.csv"),
                            "Name;Mail;City\r\nAnn;ann@example.com;\"Graz; AT\"\r\n"
                            "Bea;bea@example.org;Linz\r\nCid\r\n");
    const SkyvaneFolder::Finished run = dryRun(QStringLiteral("out"));
    // A row left out for its cell count doesn't change the status, unlike an address the client
    // refuses, which gives 1.
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(filesIn(QStringLiteral("out")),
              (QStringList{"000001-ann@example.com.eml", "000001-ann@example.com.envelope",
                           "000002-bea@example.org.eml", "000002-bea@example.org.envelope"}));
    EXPECT_TRUE(run.err.contains("Left out 1 rows of " + list.toUtf8()
                                 + " that do not have the header's 3 cells: "
                                   "line 4 (1 cells)"))
        << run.err.constData();

    list = folder.dir.write(QStringLiteral("bad.csv"), "Name,City\r\nAnn,Graz\r\n");
    const SkyvaneFolder::Finished refused = dryRun(QStringLiteral("refused"));
    // Neither Name nor City is a name for an address column, so the run ends before a message is
    // made.
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_TRUE(refused.err.contains("No column of " + list.toUtf8()
                                     + " holds the addresses: name it email, e-mail, "
                                       "mail or address. The header: Name,City; nothing sent"))
        << refused.err.constData();
    EXPECT_EQ(filesIn(QStringLiteral("refused")), QStringList{});
}

} // namespace
