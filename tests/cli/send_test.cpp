// `skyvane send` as a user, a timer or a script runs it: the built command
// in a process of its own, against a private strict Postfix or a server in
// this test, with real files in a fresh folder.
#include "tests/cli/skyvanefolder.h"
#include "tests/cli/slowsink.h"
#include "tests/support/scriptedsmtpserver.h"
#include "tests/support/strictmail.h"
#include "tests/support/strictpostfix.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <signal.h> // NOLINT(modernize-deprecated-headers): POSIX's kill() and its signals
#include <sys/stat.h>

namespace {

using testsupport::ScriptedSmtpServer;
using testsupport::SkyvaneFolder;
using testsupport::SlowSink;
using testsupport::StrictPostfix;

// The second row tests SMTP's dot rule: a row that starts with a dot travels with a second one,
// which the receiver takes off. The attachment test compares the whole body, so a dot lost or left
// doubled on the way shows there.
const QStringList kBody = {QStringLiteral("Dear reader,"), QStringLiteral(".a row that starts with a dot"),
                           QStringLiteral("Regards")};

// GoogleTest builds a new fixture object for each test, so no test sees another's settings, lists
// or reports. Runs within one test share the folder, and the tests that kill, stop or repeat a run
// depend on that: the later run meets what the earlier one left.
class SkyvaneSend : public ::testing::Test {
protected:
    // The keys in more follow the five fixed ones under the same section. Call this before the run
    // that is to read them; a test whose server changes calls it again with the new port.
    void writeSettings(const QString& port, const QStringList& more = {})
    {
        folder.writeSettings(QStringList{QStringLiteral("MailServer=127.0.0.1"), QStringLiteral("SmtpPort=") + port,
                                         QStringLiteral("From=sender@example.com"),
                                         QStringLiteral("SignOn=tester.example"), QStringLiteral("Retries=1")}
                             + more);
    }
    // Writes both files on each call, under the same two names, and only then returns the
    // arguments. A second call with the same addresses therefore repeats the same send, and one
    // with a longer list puts more readers behind the same name, as the test of the unanswered
    // question does.
    QStringList sendArguments(const QStringList& addresses, const QStringList& options = {})
    {
        return QStringList{QStringLiteral("send"), folder.writeList(QStringLiteral("readers.ema"), addresses),
                           folder.writeMessage(QStringLiteral("offer.ems"), QStringLiteral("An offer"), kBody)}
        + options;
    }

    SkyvaneFolder folder;
};

class SkyvaneSendToPostfix : public SkyvaneSend {
protected:
    // The skip and assert macros below return from this helper only, not from the test that called
    // it. Each caller must look at HasFatalFailure() and IsSkipped() itself before it touches
    // postfix.
    void start(const StrictPostfix::Options& options = {})
    {
        const QString unavailable = StrictPostfix::unavailableReason();
        // An empty reason means Postfix can be used here. On a machine without it the tests count
        // as skipped rather than failed.
        if (!unavailable.isEmpty())
            GTEST_SKIP() << unavailable.toStdString();
        // Made here and not in the fixture's constructor, as the options differ between tests and
        // a machine without Postfix must be ruled out first.
        postfix = std::make_unique<StrictPostfix>(options);
        ASSERT_TRUE(postfix->running()) << postfix->failure().toStdString();
        // The port is known only once the server runs, so the settings come last.
        writeSettings(postfix->portText(), {QStringLiteral("MessagesPerMinute=600")});
    }

    // A Postfix that refuses "refused…" for good and "later…" for now.
    void startRefusingSome()
    {
        StrictPostfix::Options options;
        options.recipientAnswers = {{QStringLiteral("refused"), "550 5.1.1 No such user here"},
                                    {QStringLiteral("later"), "450 4.2.1 Try again later"}};
        start(options);
    }

    // How many messages each recipient has in the maildir.
    QHash<QString, int> deliveriesByRecipient(int atLeast)
    {
        // A count and not a set, so that a message delivered twice shows as 2 instead of vanishing
        // into one entry.
        QHash<QString, int> count;
        // Waits up to 20 seconds for atLeast messages but counts whatever came. Too few or too
        // many is for the caller's comparison to find.
        for (const QByteArray& message : postfix->waitForDelivered(atLeast, 20000))
            ++count[testsupport::strictlyParsed(message).toAddress];
        return count;
    }

    // Null until start() has got past the skip check, which is why tests return early when they
    // are skipped.
    std::unique_ptr<StrictPostfix> postfix;
};

// Numbers from zero, in order: readers(3) gives reader0, reader1 and reader2. A shorter list is
// the beginning of a longer one, so readers(2) is also what must have been delivered when a list
// of three stops after two.
QStringList readers(int count)
{
    QStringList addresses;
    for (int i = 0; i < count; ++i)
        addresses.append(QStringLiteral("reader%1@example.com").arg(i));
    return addresses;
}

// Sent, refused for good, refused for now, refused by the client itself and
// unsubscribed: some failed, so the exit status is 1, and the report has a
// row for each with the reply that decided it.
TEST_F(SkyvaneSendToPostfix, AMixedListEndsWithStatusOneAndAReportRowForEach)
{
    startRefusingSome();
    // A skip or failed assertion inside the helper does not end this body, and going on would use
    // a server that is not there.
    if (HasFatalFailure() || IsSkipped())
        return;
    // No option names this file; the run finds it in its folder by itself.
    folder.dir.write(QStringLiteral("suppressed.txt"), "left@example.org\r\n");
    const SkyvaneFolder::Finished run = folder.run(
        sendArguments({QStringLiteral("ann@example.com"), QStringLiteral("refused1@example.net"),
                       QStringLiteral("later1@example.org"), QStringLiteral("two words@example.com"),
                       QStringLiteral("left@example.org"), QStringLiteral("bob@example.org")}));

    EXPECT_EQ(run.exitCode, 1) << run.err.constData();
    const QStringList lines = run.outLines();
    // Fatal, since the checks below index up to lines[5].
    ASSERT_EQ(lines.size(), 6) << run.out.constData();
    EXPECT_EQ(lines[0], QStringLiteral("sent ann@example.com"));
    EXPECT_EQ(lines[1],
              QStringLiteral("refused refused1@example.net 550 5.1.1 <refused1@example.net>: "
                             "Recipient address rejected: No such user here"));
    // Only the start is compared, up to the enhanced status code; the wording after it is left
    // open.
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("deferred later1@example.org 450 4.2.1"))) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith(QStringLiteral("refused two words@example.com"))) << lines[3].toStdString();
    EXPECT_EQ(lines[4], QStringLiteral("skipped left@example.org unsubscribed"));
    EXPECT_EQ(lines[5], QStringLiteral("sent bob@example.org"));

    // Keyed by address, so the checks below do not depend on the order of the rows. Each row holds
    // address, outcome, code, reply text and enhanced status, as reportRows() puts them together.
    QHash<QString, QStringList> rows;
    for (const QStringList& row : folder.reportRows())
        rows.insert(row[0], row);
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[QStringLiteral("ann@example.com")].mid(1, 2), (QStringList{"sent", "250"}));
    EXPECT_EQ(rows[QStringLiteral("refused1@example.net")],
              (QStringList{"refused1@example.net", "refused", "550",
                           "5.1.1 <refused1@example.net>: Recipient address rejected: No such user here", "5.1.1"}));
    EXPECT_EQ(rows[QStringLiteral("later1@example.org")].mid(1, 2), (QStringList{"deferred", "450"}));
    EXPECT_EQ(rows[QStringLiteral("later1@example.org")].last(), QStringLiteral("4.2.1"));
    EXPECT_EQ(rows[QStringLiteral("two words@example.com")][1], QStringLiteral("refused"));
    // No server was asked about this address, so the code is empty and the reason stands where the
    // reply would be.
    EXPECT_EQ(rows[QStringLiteral("left@example.org")].mid(1, 3), (QStringList{"skipped", "", "unsubscribed"}));
    EXPECT_EQ(rows[QStringLiteral("bob@example.org")][1], QStringLiteral("sent"));
    // Two are waited for, and the whole table is compared, so a message that reached one of the
    // other four would fail the test as well.
    const QHash<QString, int> delivered = deliveriesByRecipient(2);
    EXPECT_EQ(delivered, (QHash<QString, int>{{"ann@example.com", 1}, {"bob@example.org", 1}}));
}

// --attach: each file goes with every message, and a file that is not
// there refuses every recipient before anything of theirs is sent.
TEST_F(SkyvaneSendToPostfix, AttachedFilesGoWithEveryMessageAndAMissingOneRefusesTheRecipient)
{
    start();
    if (HasFatalFailure() || IsSkipped())
        return;
    const QString terms = folder.dir.write(QStringLiteral("terms.pdf"), "%PDF-1.4 terms\n");
    // A name with spaces and a letter outside ASCII, which has to survive the encoding of the
    // message header unchanged.
    const QString prices = folder.dir.write(QStringLiteral("Preise für 2027.txt"), "a,b\n");
    const QStringList list = {QStringLiteral("ann@example.com"), QStringLiteral("bob@example.org")};
    // The option is given once for each file. The attachments are compared as a list below, so
    // their order must be that of the options.
    const SkyvaneFolder::Finished run = folder.run(sendArguments(list, {"--attach", terms, "--attach", prices}));
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    const QList<QByteArray> messages = postfix->waitForDelivered(2);
    ASSERT_EQ(messages.size(), 2);
    for (const QByteArray& message : messages) {
        const testsupport::StrictMail mail = testsupport::strictlyParsed(message);
        EXPECT_EQ(mail.defects, QStringList{});
        // The message file ends without a line break after its last row, while the delivered body
        // is expected to end with one.
        EXPECT_EQ(mail.body, kBody.join(QLatin1Char('\n')) + QLatin1Char('\n'));
        EXPECT_EQ(mail.attachments,
                  (QList<testsupport::StrictAttachment>{{"terms.pdf", "application/pdf"},
                                                        {"Preise für 2027.txt", "text/plain"}}));
    }

    const QString missing = folder.dir.path(QStringLiteral("gone.pdf"));
    // Both recipients have had a message from the run above. --resend answers the question about
    // that in advance, as a run without a terminal would otherwise stop at it with status 2 and
    // never come to the missing file.
    const SkyvaneFolder::Finished refused = folder.run(sendArguments(list, {"--attach", missing, "--resend"}));
    EXPECT_EQ(refused.exitCode, 1) << refused.err.constData();
    EXPECT_EQ(refused.outLines(),
              (QStringList{"refused ann@example.com attachment " + missing + " not found",
                           "refused bob@example.org attachment " + missing + " not found"}));
    // Asks for a third message that must not come, so it waits out its whole second and then finds
    // the two from the first run.
    EXPECT_EQ(postfix->waitForDelivered(3, 1000).size(), 2); // nothing more
}

// A CSV list fills each message from its row: the subject, the body and a
// file of its own, each message read strictly and held against its row; a
// row whose file is missing is refused and the rest are sent.
TEST_F(SkyvaneSendToPostfix, EachRowOfACsvListGetsItsOwnFilledMessageAndFile)
{
    start();
    if (HasFatalFailure() || IsSkipped())
        return;
    // No file is written for number 18 below, so Bø's row is the one that must be refused.
    const QList<QStringList> rows = {
        {"ann@example.com", "Ann", "17"}, {"bo@example.net", "Bø", "18"}, {"cy@example.org", "Cy", "19"}};
    // This list is separated by semicolons and the one in the empty-field test by commas; neither
    // run is told which.
    QByteArray csv = "email;First Name;id\r\n";
    for (const QStringList& row : rows)
        csv += row.join(QLatin1Char(';')).toUtf8() + "\r\n";
    const QString list = folder.dir.write(QStringLiteral("customers.csv"), csv);
    QDir(folder.dir.path()).mkpath(QStringLiteral("invoices"));
    folder.dir.write(QStringLiteral("invoices/17.pdf"), "%PDF 17");
    folder.dir.write(QStringLiteral("invoices/19.pdf"), "%PDF 19");
    // The field names differ from the header on purpose: {{first name}} must find "First Name" and
    // {{ID}} must find "id". The text after the bar is for an empty value, and as each row here
    // has a name, "customer" must not appear.
    const QString message = folder.writeMessage(
        QStringLiteral("invoice.ems"), QStringLiteral("Invoice {{id}}"),
        {QStringLiteral("Dear {{first name|customer}},"), QStringLiteral("invoice {{ID}} is attached.")});
    // The path is filled from the row like the text: id 17 gives invoices/17.pdf.
    const SkyvaneFolder::Finished run = folder.run(
        {"send", list, message, "--attach", folder.dir.path(QStringLiteral("invoices/{{id}}.pdf"))});

    EXPECT_EQ(run.exitCode, 1) << run.err.constData();
    EXPECT_TRUE(run.outLines().contains("refused bo@example.net attachment "
                                        + folder.dir.path(QStringLiteral("invoices/18.pdf")) + " not found"))
        << run.out.constData();
    const QList<QByteArray> messages = postfix->waitForDelivered(2);
    ASSERT_EQ(messages.size(), 2);
    for (const QByteArray& delivered : messages) {
        const testsupport::StrictMail mail = testsupport::strictlyParsed(delivered);
        EXPECT_EQ(mail.defects, QStringList{});
        // Messages may be delivered in another order than the list's, so each is matched to its
        // row by its recipient.
        const auto row = std::find_if(rows.cbegin(), rows.cend(),
                                      [&](const QStringList& r) { return r[0] == mail.toAddress; });
        // Fatal, as the checks below dereference row, which is not allowed at the end of the list.
        ASSERT_NE(row, rows.cend());
        EXPECT_EQ(mail.subject, "Invoice " + (*row)[2]);
        // The two-argument form of arg() fills both places in one pass, so a value is not searched
        // for place markers itself. Ann's row gives "Dear Ann," and "invoice 17 is attached."
        EXPECT_EQ(mail.body, QStringLiteral("Dear %1,\ninvoice %2 is attached.\n").arg((*row)[1], (*row)[2]));
        EXPECT_EQ(mail.attachments,
                  (QList<testsupport::StrictAttachment>{{(*row)[2] + QStringLiteral(".pdf"), "application/pdf"}}));
    }
}

// The empty-field question: answered by --empty-fields, else asked on a
// terminal, else the run stops before anything is sent. --dry-run writes
// each recipient's message filled.
TEST_F(SkyvaneSend, RowsWithAnEmptyFieldAreAnsweredByTheOptionAndTheDryRunShowsEachMessageFilled)
{
    // Nothing is started on this port by the test; a dry run is judged by the files it writes.
    writeSettings(QStringLiteral("25"));
    // Bo's row ends in a comma, so the city is there but empty. That makes one recipient with an
    // open question.
    const QString list = folder.dir.write(QStringLiteral("people.csv"),
                                          "email,name,city\r\nann@example.com,Ann,Köln\r\nbo@example.net,Bo,\r\n");
    const QString message = folder.writeMessage(QStringLiteral("m.ems"), QStringLiteral("Hello {{name}}"),
                                                {QStringLiteral("Greetings to {{city}}.")});
    // Each call writes to a folder of its own, so files made under one answer cannot pass for
    // those of another.
    const auto dryRun = [&](const QString& dir, const QStringList& options) {
        return folder.run(QStringList{"send", list, message, "--dry-run", folder.dir.path(dir)} + options);
    };
    const SkyvaneFolder::Finished unanswered = dryRun(QStringLiteral("none"), {});
    EXPECT_EQ(unanswered.exitCode, 2);
    EXPECT_TRUE(unanswered.err.contains("1 recipients have no value for {{city}}")) << unanswered.err.constData();
    EXPECT_TRUE(unanswered.err.contains("--empty-fields=send or --empty-fields=skip")) << unanswered.err.constData();
    // A folder that was never made lists as empty too, so this holds whether or not the run
    // created it.
    EXPECT_TRUE(QDir(folder.dir.path(QStringLiteral("none"))).entryList(QDir::Files).isEmpty());

    const SkyvaneFolder::Finished skipped = dryRun(QStringLiteral("skip"), {"--empty-fields=skip"});
    // A row left out by the user's own answer is no failure, so the status stays 0.
    EXPECT_EQ(skipped.exitCode, 0) << skipped.err.constData();
    EXPECT_EQ(QDir(folder.dir.path(QStringLiteral("skip"))).entryList({"*.eml"}),
              QStringList{"000001-ann@example.com.eml"});
    const testsupport::StrictMail ann = testsupport::strictlyParsed(
        folder.dir.read(QStringLiteral("skip/000001-ann@example.com.eml")));
    EXPECT_EQ(ann.subject, QStringLiteral("Hello Ann"));
    EXPECT_EQ(ann.body, QStringLiteral("Greetings to Köln.\n"));

    const SkyvaneFolder::Finished sent = dryRun(QStringLiteral("send"), {"--empty-fields=send"});
    EXPECT_EQ(sent.exitCode, 0) << sent.err.constData();
    // Bo is second in the list, and this answer leaves nobody out, so the file's number is 000002.
    const testsupport::StrictMail bo = testsupport::strictlyParsed(
        folder.dir.read(QStringLiteral("send/000002-bo@example.net.eml")));
    EXPECT_EQ(bo.subject, QStringLiteral("Hello Bo"));
    // The empty value leaves nothing between the space and the full stop.
    EXPECT_EQ(bo.body, QStringLiteral("Greetings to .\n"));
}

// The report a run writes gives the list to send to again: the refused
// (failed) and deferred addresses, without the client's own refusal of what
// is no address, and nothing more.
TEST_F(SkyvaneSendToPostfix, TheReportOfARunGivesTheListOfThoseThatFailed)
{
    startRefusingSome();
    if (HasFatalFailure() || IsSkipped())
        return;
    const SkyvaneFolder::Finished run = folder.run(
        sendArguments({QStringLiteral("ann@example.com"), QStringLiteral("refused1@example.net"),
                       QStringLiteral("later1@example.org"), QStringLiteral("two words@example.com"),
                       QStringLiteral("bob@example.org")}));
    EXPECT_EQ(run.exitCode, 1) << run.err.constData();
    // The report takes its name from readers.ema with a part after the dash that the test cannot
    // foretell, hence the pattern. Exactly one must match, as one run was made.
    const QStringList reports = QDir(folder.dir.path()).entryList({QStringLiteral("readers-*.csv")});
    ASSERT_EQ(reports.size(), 1);
    const QString report = folder.dir.path(reports[0]);

    struct Case {
        QStringList options;
        QByteArray out;
    };
    const Case cases[] = {
        {{}, "refused1@example.net\nlater1@example.org\n"}, // failed, deferred, unknown
        {{"--outcome", "failed"}, "refused1@example.net\n"},
        {{"--outcome", "sent"}, "ann@example.com\nbob@example.org\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(QLatin1Char(' ')).toStdString());
        const SkyvaneFolder::Finished listed = folder.run(QStringList{QStringLiteral("report"), report} + c.options);
        EXPECT_EQ(listed.exitCode, 0) << listed.err.constData();
        EXPECT_EQ(listed.out, c.out);
    }
    // An outcome the command does not know must be an error; an empty list would look as if nobody
    // matched.
    const SkyvaneFolder::Finished wrong = folder.run({"report", report, "--outcome", "bounced"});
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.err.contains("unknown outcome 'bounced'")) << wrong.err.constData();
    // This file exists and can be read, so the refusal comes from what is in it and not from a
    // missing file.
    const SkyvaneFolder::Finished notAReport = folder.run({"report", folder.dir.path(QStringLiteral("readers.ema"))});
    EXPECT_EQ(notAReport.exitCode, 2);
    EXPECT_TRUE(notAReport.err.contains("Not a send report")) << notAReport.err.constData();
}

// With --json every outcome is one JSON object on a line of its own, and
// the summary ends the output.
TEST_F(SkyvaneSendToPostfix, JsonLinesGiveEachOutcomeAndTheSummary)
{
    StrictPostfix::Options options;
    options.recipientAnswers = {{QStringLiteral("refused"), "550 5.1.1 No such user here"}};
    start(options);
    if (HasFatalFailure() || IsSkipped())
        return;
    const SkyvaneFolder::Finished run = folder.run(
        sendArguments({QStringLiteral("ann@example.com"), QStringLiteral("refused1@example.net")}, {"--json"}));

    EXPECT_EQ(run.exitCode, 1) << run.err.constData();
    const QStringList lines = run.outLines();
    // Two recipients and the summary make three lines; the checks below index up to the third.
    ASSERT_EQ(lines.size(), 3) << run.out.constData();
    QList<QJsonObject> objects;
    for (const QString& line : lines) {
        QJsonParseError error{};
        // Qt's parser reports an error for anything after the first value, so two objects on one
        // line would fail here.
        const QJsonDocument document = QJsonDocument::fromJson(line.toUtf8(), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        objects.append(document.object());
    }
    EXPECT_EQ(objects[0][QStringLiteral("address")].toString(), QStringLiteral("ann@example.com"));
    EXPECT_EQ(objects[0][QStringLiteral("outcome")].toString(), QStringLiteral("sent"));
    EXPECT_EQ(objects[0][QStringLiteral("code")].toInt(), 250);
    EXPECT_EQ(objects[1][QStringLiteral("outcome")].toString(), QStringLiteral("refused"));
    EXPECT_EQ(objects[1][QStringLiteral("code")].toInt(), 550);
    EXPECT_EQ(objects[1][QStringLiteral("status")].toString(), QStringLiteral("5.1.1"));
    EXPECT_EQ(objects[1][QStringLiteral("reply")].toString(),
              QStringLiteral("5.1.1 <refused1@example.net>: Recipient address rejected: No such user here"));
    // The summary counts under "failed" what the outcome line calls "refused", and its "exit"
    // repeats the status the process ended with.
    const QJsonObject summary = objects[2][QStringLiteral("summary")].toObject();
    EXPECT_EQ(summary[QStringLiteral("sent")].toInt(), 1);
    EXPECT_EQ(summary[QStringLiteral("failed")].toInt(), 1);
    EXPECT_EQ(summary[QStringLiteral("exit")].toInt(), 1);
}

// A run killed outright leaves its journal: the next run with
// --skip-delivered sends to the rest, and nobody gets the message twice
// (one whose reply the kill cut off may be missing; --skip-unknown leaves it out).
TEST_F(SkyvaneSendToPostfix, AfterKillNineSkipDeliveredSendsNobodyTwice)
{
    start();
    if (HasFatalFailure() || IsSkipped())
        return;
    // Long enough that a kill after the fifth line of output still falls in the middle of the run.
    const QStringList list = readers(40);
    const std::unique_ptr<QProcess> first = folder.start(sendArguments(list));
    QByteArray out;
    // The kill must not come before some messages are done, or there would be nothing for the
    // second run to skip.
    ASSERT_TRUE(SkyvaneFolder::waitForLines(*first, out, 5)) << out.constData();
    ::kill(pid_t(first->processId()), SIGKILL);
    // SIGKILL cannot be caught, so the client gets no chance to tidy up its files. A crash here
    // also proves that the run had not already ended by itself.
    ASSERT_TRUE(SkyvaneFolder::finish(*first).crashed);

    // The kill may leave both kinds of open question, delivered and unknown. Each needs its
    // option, since a run without a terminal stops at an unanswered one.
    const SkyvaneFolder::Finished second = folder.run(sendArguments(list, {"--skip-delivered", "--skip-unknown"}));
    EXPECT_EQ(second.exitCode, 0) << second.err.constData();
    // At most one recipient can be in doubt, the one whose transaction was cut, so 40 readers make
    // at least 39 messages.
    const QHash<QString, int> delivered = deliveriesByRecipient(int(list.size()) - 1);
    for (auto it = delivered.cbegin(); it != delivered.cend(); ++it)
        EXPECT_EQ(it.value(), 1) << it.key().toStdString();
    // This counts recipients, not messages, so a duplicate cannot make up for somebody who was
    // left out.
    EXPECT_GE(delivered.size(), list.size() - 1);
}

// SIGTERM in the middle of a transaction: it ends with the server's reply,
// journal and report complete, and the run stops with status 3; the next
// run with --skip-delivered sends the rest.
TEST_F(SkyvaneSend, SigtermEndsAfterTheTransactionInFlightAndTheRunResumes)
{
    // The reply to a message's data is held back for 800 ms, which leaves time for the signal to
    // arrive while the transaction is open.
    SlowSink sink(800);
    writeSettings(sink.portText());
    const QStringList list = readers(5);
    const std::unique_ptr<QProcess> first = folder.start(sendArguments(list));
    // Set after the start because the handler needs the child's process id.
    sink.onEndOfData = [&] {
        // Signals during the first message only. Another SIGTERM would end the run at once, and if
        // the client wrongly went on, the further messages must show up in the sink and not be cut
        // off.
        if (sink.delivered.isEmpty())
            ::kill(pid_t(first->processId()), SIGTERM);
    };
    const SkyvaneFolder::Finished stopped = SkyvaneFolder::finish(*first);
    EXPECT_FALSE(stopped.crashed);
    EXPECT_EQ(stopped.exitCode, 3) << stopped.err.constData();
    EXPECT_EQ(stopped.outLines(), QStringList{QStringLiteral("sent reader0@example.com")});
    EXPECT_EQ(sink.delivered, QStringList{QStringLiteral("reader0@example.com")});
    // The four readers who were not reached have no row; only finished transactions are reported.
    ASSERT_EQ(folder.reportRows().size(), 1);
    EXPECT_EQ(folder.reportRows()[0].mid(0, 2), (QStringList{"reader0@example.com", "sent"}));

    sink.onEndOfData = nullptr;
    sink.replyDelayMs = 0;
    const SkyvaneFolder::Finished resumed = folder.run(sendArguments(list, {"--skip-delivered"}));
    EXPECT_EQ(resumed.exitCode, 0) << resumed.err.constData();
    // The sink collects over both runs: reader0 from the first and reader1 to reader4 from the
    // second. Equality with the list rules out a gap, a duplicate and a change of order.
    EXPECT_EQ(sink.delivered, list);
}

// The day's limit ends the run with status 4; the rest waits for tomorrow.
TEST_F(SkyvaneSend, TheDaysLimitEndsTheRunWithStatusFour)
{
    SlowSink sink(0);
    writeSettings(sink.portText(), {QStringLiteral("MessagesPerDay=2")});
    const SkyvaneFolder::Finished run = folder.run(sendArguments(readers(3)));
    EXPECT_EQ(run.exitCode, 4) << run.err.constData();
    // Three readers less the two allowed leave one.
    EXPECT_TRUE(run.err.contains("Daily limit of 2 reached: 1 recipients left for tomorrow")) << run.err.constData();
    EXPECT_EQ(sink.delivered, readers(2));
}

// A second signal does not wait for the transaction.
TEST_F(SkyvaneSend, ASecondSignalEndsAtOnce)
{
    // Far longer than the test is willing to wait, so an early end cannot be due to the reply.
    SlowSink sink(30000);
    writeSettings(sink.portText());
    const std::unique_ptr<QProcess> run = folder.start(sendArguments(readers(2)));
    // Apart, as the system merges a signal sent while the same one is pending.
    sink.onEndOfData = [&] {
        ::kill(pid_t(run->processId()), SIGTERM);
        // A timer and not a sleep, so that events are still handled in between. It fires from the
        // event loop that finish() keeps turning.
        QTimer::singleShot(300, [&] { ::kill(pid_t(run->processId()), SIGTERM); });
    };
    QElapsedTimer timer;
    timer.start();
    const SkyvaneFolder::Finished ended = SkyvaneFolder::finish(*run, 20000);
    // This check carries the test. finish() kills the process itself after 20 seconds, and that
    // would also count as a crash; only the time tells the two apart.
    EXPECT_LT(timer.elapsed(), 10000); // long before the server's reply
    EXPECT_TRUE(ended.crashed);
    EXPECT_TRUE(sink.delivered.isEmpty());
}

// The questions of the window have options for an answer; a run with
// neither and no terminal stops before it opens a session.
TEST_F(SkyvaneSend, AQuestionWithoutAnAnswerStopsBeforeAnythingIsSent)
{
    SlowSink sink(0);
    writeSettings(sink.portText());
    const QStringList list = readers(3);
    // Gives the message to the first two readers, so that the run over all three has two earlier
    // deliveries to ask about.
    ASSERT_EQ(folder.run(sendArguments(list.mid(0, 2))).exitCode, 0);
    ASSERT_EQ(sink.delivered.size(), 2);

    // A second server that records what it is sent. The settings still name the sink, and --port
    // takes the next run to this one instead.
    ScriptedSmtpServer watcher(ScriptedSmtpServer::Script{"220 watcher.example ESMTP", {{"EHLO", "250 watcher"}}});
    const SkyvaneFolder::Finished asked = folder.run(sendArguments(list, {"--port", watcher.portText()}));
    EXPECT_EQ(asked.exitCode, 2);
    EXPECT_TRUE(asked.err.contains("2 recipients already received this message in an earlier run. Skip them?"))
        << asked.err.constData();
    EXPECT_TRUE(asked.err.contains("--skip-delivered or --resend")) << asked.err.constData();
    EXPECT_TRUE(asked.out.isEmpty()) << asked.out.constData();
    // Not one byte was sent, so the question came before the session and not in the middle of it.
    EXPECT_EQ(watcher.received(), QByteArray());

    // Everybody has it already and --skip-delivered: nothing to do.
    const SkyvaneFolder::Finished done = folder.run(sendArguments(list.mid(0, 2), {"--skip-delivered"}));
    EXPECT_EQ(done.exitCode, 0) << done.err.constData();
    // This run went by the settings again, so the sink would have had any message it sent; the
    // count is still that of the first run.
    EXPECT_EQ(sink.delivered.size(), 2);
}

// A run killed after the end of a message's data, before the reply, leaves
// that recipient's outcome unknown: the next run asks about it, and without
// a terminal stops before sending; --skip-unknown answers.
TEST_F(SkyvaneSend, AnUnknownOutcomeWithoutAnAnswerStopsBeforeAnythingIsSent)
{
    SlowSink sink(30000);
    writeSettings(sink.portText());
    const QStringList list = readers(2);
    const std::unique_ptr<QProcess> first = folder.start(sendArguments(list));
    // At this moment the client has sent the whole message and the reply is 30 seconds away, so
    // the kill falls in the gap where nobody can say whether it was accepted.
    sink.onEndOfData = [&] { ::kill(pid_t(first->processId()), SIGKILL); };
    ASSERT_TRUE(SkyvaneFolder::finish(*first).crashed);

    ScriptedSmtpServer watcher(ScriptedSmtpServer::Script{"220 watcher.example ESMTP", {{"EHLO", "250 watcher"}}});
    const SkyvaneFolder::Finished asked = folder.run(sendArguments(list, {"--port", watcher.portText()}));
    EXPECT_EQ(asked.exitCode, 2);
    // Only reader0 is in doubt. The run was killed before it came to reader1, who is simply still
    // to be sent to.
    EXPECT_TRUE(asked.err.contains("1 recipients may have received this message")) << asked.err.constData();
    EXPECT_TRUE(asked.err.contains("--skip-unknown or --send-unknown")) << asked.err.constData();
    EXPECT_EQ(watcher.received(), QByteArray());

    // This has to be cleared before the next run. QProcess gives 0 as the id of a process that has
    // ended, and kill() with 0 signals the caller's whole process group, the test itself included.
    sink.onEndOfData = nullptr;
    sink.replyDelayMs = 0;
    const SkyvaneFolder::Finished answered = folder.run(sendArguments(list, {"--skip-unknown"}));
    EXPECT_EQ(answered.exitCode, 0) << answered.err.constData();
    // reader0 is left out by the answer and reader1 is sent to as usual.
    EXPECT_EQ(sink.delivered, QStringList{QStringLiteral("reader1@example.com")});
}

// The password is taken only from a file nobody else can read or swap:
// anything else is refused before a connection is made.
TEST_F(SkyvaneSend, APasswordFileOthersCouldReadIsRefused)
{
    // make puts the password file, or what stands in for one, into the given folder and returns
    // the path to pass to the command.
    struct Case {
        const char* name;
        std::function<QString(const testsupport::TempFolder&)> make;
        const char* refusal; // nullptr: taken
    };
    const auto fileWithMode = [](mode_t mode) {
        // The mode is captured by value, as the outer call has returned by the time this runs. It
        // is set after writing, so the umask has no say in it.
        return [mode](const testsupport::TempFolder& dir) {
            QString path = dir.write(QStringLiteral("password"), "secret\n");
            ::chmod(QFile::encodeName(path).constData(), mode);
            return path;
        };
    };
    const Case cases[] = {
        {"mode 0644", fileWithMode(0644), "others may read it (mode 0644)"},
        {"mode 0640", fileWithMode(0640), "others may read it (mode 0640)"},
        {"a link to a file of mode 0600",
         [&](const testsupport::TempFolder& dir) {
             // The target has the mode that is accepted on its own, so only the link can be the
             // reason for the refusal.
             const QString target = fileWithMode(0600)(dir);
             QFile::link(target, dir.path(QStringLiteral("link")));
             return dir.path(QStringLiteral("link"));
         },
         "a symbolic link"},
        {"a folder", [](const testsupport::TempFolder& dir) { return dir.path(); }, "not a regular file"},
        {"mode 0600", fileWithMode(0600), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, as several of them write a file of the same name with
        // another mode.
        testsupport::TempFolder dir;
        ScriptedSmtpServer watcher(ScriptedSmtpServer::Script{"220 watcher.example ESMTP", {{"EHLO", "250 watcher"}}});
        // The user name is what makes the run need a password. The settings are written again each
        // time because each watcher has its own port.
        writeSettings(watcher.portText(), {QStringLiteral("AuthUser=reader"), QStringLiteral("Security=STARTTLS")});
        const SkyvaneFolder::Finished run = folder.run(sendArguments(readers(1), {"--password-file", c.make(dir)}));
        // The status is 2 even when the file is taken, since the session then fails. What tells
        // the cases apart is the message and whether the server heard anything.
        EXPECT_EQ(run.exitCode, 2);
        if (c.refusal) {
            EXPECT_TRUE(run.err.contains(c.refusal)) << run.err.constData();
            EXPECT_EQ(watcher.received(), QByteArray());
        } else {
            // Taken: the session starts (and fails here, as the server offers no STARTTLS).
            EXPECT_FALSE(run.err.contains("Refusing the password file")) << run.err.constData();
            EXPECT_TRUE(watcher.received().startsWith("EHLO")) << watcher.received().constData();
        }
    }
}

// Without a keyring and without a file there is no password: nothing sent.
TEST_F(SkyvaneSend, NoKeyringAndNoPasswordFileSendsNothing)
{
    // SkyvaneFolder::start() takes the session bus address out of the child's environment, so a
    // keyring on the machine that runs the tests does not change the result.
    writeSettings(QStringLiteral("25"), {QStringLiteral("AuthUser=reader")});
    const SkyvaneFolder::Finished run = folder.run(sendArguments(readers(1)));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.err.contains("--password-file FILE")) << run.err.constData();
}

// Usage errors and unreadable inputs say why, with status 2.
TEST_F(SkyvaneSend, BadInputIsRefusedWithStatusTwo)
{
    // Settings, list and message are all good, so each case below fails only for the one thing it
    // gets wrong.
    writeSettings(QStringLiteral("25"));
    const QString message = folder.writeMessage(QStringLiteral("m.ems"), QStringLiteral("S"), kBody);
    const QString list = folder.writeList(QStringLiteral("l.ema"), readers(1));
    struct Case {
        QStringList arguments;
        const char* said;
    };
    // The text is looked for anywhere in the error output. For a missing file only its name is
    // expected, which leaves the rest of the wording free.
    const Case cases[] = {
        {{"send", list}, "send takes a LIST and a MESSAGE"},
        {{"send", folder.dir.path(QStringLiteral("missing.ema")), message}, "missing.ema"},
        {{"send", list, message, "--security", "ssl"}, "--security takes none, starttls or tls"},
        {{"send", list, message, "--format", "html"}, "--format takes plain or markdown, not html"},
        {{"send", list, message, "--skip-delivered", "--resend"}, "one of --skip-delivered and --resend"},
        {{"send", list, message, "--settings", folder.dir.path(QStringLiteral("none.ini"))}, "none.ini"},
        {{"send", list, message, "--no-such-option"}, "no-such-option"},
        {{"send", list, message, "--empty-fields=maybe"}, "--empty-fields takes send or skip, not maybe"},
        // A list of bare addresses has no columns to fill a field from.
        {{"send", list, folder.writeMessage(QStringLiteral("f.ems"), QStringLiteral("For {{name}}"), kBody)},
         "Unknown field {{name}} — the list has no columns"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const SkyvaneFolder::Finished run = folder.run(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(c.said)) << run.err.constData();
    }
}

// No settings file is written here: both options must work in a folder that has none.
TEST_F(SkyvaneSend, HelpAndVersion)
{
    const SkyvaneFolder::Finished version = folder.run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // The whole output is compared, so this line has to change together with the version.
    EXPECT_EQ(version.out, "skyvane (Skyvane Mailer) 1.01\n");
    for (const QStringList& arguments : {QStringList{"--help"}, QStringList{"send", "--help"}}) {
        const SkyvaneFolder::Finished help = folder.run(arguments);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_TRUE(help.out.startsWith("Usage: skyvane ")) << help.out.constData();
    }
}

} // namespace
