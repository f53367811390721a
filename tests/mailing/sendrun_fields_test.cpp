// The send run with merge fields: a window whose list has columns, real
// servers on 127.0.0.1, and each message read by a strict parser and held
// against its own row.
#include "mailing/activitylog.h"
#include "mailing/fieldcheck.h"
#include "mailing/sendjournal.h"
#include "mailing/sendrun.h"
#include "platform/application.h"
#include "tests/mailing/sendrunsupport.h"
#include "tests/support/scriptedsmtpserver.h"
#include "tests/support/strictmail.h"
#include "tests/support/strictpostfix.h"
#include "tests/support/testsupport.h"
#include "tests/support/tlsservers.h"
#include "transport/syncsmtpcli.h"

#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace {

using sendrunsupport::reportRows;
using testsupport::TlsSmtpd;
using Kind = ScriptedPrompts::Kind;

// A window whose list is a table: a header and rows, the address in the
// first column.
class TableWindow : public SendRunWindow {
public:
    // Cells match these headers by position, so a row reads address, name, id, city, and the tests
    // index rows as 0 to 3 in that order. "First Name" is spelled with capitals while the texts
    // below ask for {{first name}}, so filling a field also depends on matching without regard to
    // case.
    QStringList columns = {QStringLiteral("email"), QStringLiteral("First Name"), QStringLiteral("id"),
                           QStringLiteral("city")};
    // Read live through addressCount, address and rowCells: a test that replaces it during a run
    // changes what the run sees from then on.
    QList<QStringList> rows;
    // The name has no fallback here or in the subject, so a row with an empty name would count as
    // incomplete. Tests with such rows, or that need a fixed sender, set their own.
    QString from = QStringLiteral("{{first name}} at Shop <sender@example.com>");
    QString subjectText = QStringLiteral("Invoice {{id}} for {{first name}}");
    // One row for each case of filling: a field with a fallback, a field without one, and the
    // escape, where "{{{{" comes out as "{{". expectEachMessageFromItsRow holds messages against
    // exactly these rows.
    QStringList body = {QStringLiteral("Dear {{first name|customer}},"), QStringLiteral("your city: {{city}}."),
                        QStringLiteral("{{{{ stays")};
    QStringList attachments;
    MessageFormat format = MessageFormat::PlainText;
    // Known only once a server is listening, so a test sets it after constructing the server and
    // before sendEmails; applyServerSettings passes it to the client.
    QString port;
    // Lines from display and failures from the log end up here together, in the order they came.
    QStringList report;
    // The test of a recipient tried again replaces these, raising the third value to 2; the other
    // tests run with them as they are.
    SendLimits sendLimits{0, 0, 1, 0};

    qsizetype addressCount() override { return rows.size(); }
    // A row without cells gives a null address instead of an assertion, but index itself must lie
    // within rows.
    QString address(qsizetype index) override { return rows[index].value(0); }
    QString fromAddress() override { return from; }
    QString subject() override { return subjectText; }
    QString signOn() override { return QStringLiteral("tester.example"); }
    QStringList bodyRows() override { return body; }
    MessageFormat messageFormat() override { return format; }
    QStringList attachmentPaths() override { return attachments; }
    QStringList columnNames() override { return columns; }
    // Returned by value, so a row the caller has taken stays as it was even if rows is replaced
    // afterwards.
    QStringList rowCells(qsizetype index) override { return rows[index]; }
    QString host() override { return QStringLiteral("127.0.0.1"); }
    bool applyServerSettings(TCustomSmtpClient& client) override
    {
        client.Host = host();
        client.Port = port;
        client.Security = smtpSecurityNone;
        return true;
    }
    void showSetup() override {}
    void display(const QString& line) override { report.append(line); }
    // Rolling lines and progress are dropped, so they cannot come between the lines in report;
    // several tests expect the two totals to be its very last entries.
    void displayRolling(const QString&) override {}
    void beginProgress(const QString&) override {}
    void showProgress(const QString&) override {}
    void endProgress() override {}
    void enableAbort(bool) override {}
    QString listFileName() override { return QStringLiteral("/lists/customers.csv"); }
    SendLimits limits() override { return sendLimits; }
    // With these default options the script in ARecipientTriedAgainGetsTheMessageOfItsOwnRow
    // expects a List-Unsubscribe header with a mailto target at the sender's address.
    listunsubscribe::Options unsubscribeOptions() override { return {}; }
};

class SendRunFields : public ::testing::Test {
protected:
    SendRunFields()
    {
        // The constructor body runs once all members exist, so a failure the log reports from here
        // on finds window already built.
        log.setFileName(dir.path(QStringLiteral("run.log")));
        // The run's journal and report are looked for beside this path. Pointing it into the
        // test's own folder keeps recipients of one test from being taken as already reached in
        // another.
        Application::setExecutablePath(dir.path(QStringLiteral("skyvane-mailer")));
        invoices = dir.path(QStringLiteral("invoices"));
        QDir().mkpath(invoices);
    }
    // The path is set through a static function and would outlast the fixture, so it is cleared
    // for whatever test comes next.
    ~SendRunFields() override { Application::setExecutablePath(QString()); }

    // The id becomes the file name, which is what lets the attachment template "/{{id}}.pdf" find
    // it: id 17 is written to invoices/17.pdf. The folder has to exist already, which the
    // constructor sees to.
    QString invoice(const QString& id, const QByteArray& bytes) const
    {
        return dir.write(QStringLiteral("invoices/") + id + QStringLiteral(".pdf"), bytes);
    }

    // "Send Emails", Yes to the connection question.
    void sendEmails(QList<Prompts::Answer> choices = {})
    {
        // Both lists are replaced, so nothing left over from an earlier run in the same test can
        // answer this one. The choices serve the Yes/No/Cancel questions; a run expected to ask
        // none leaves them empty.
        prompts.answers = {true};
        prompts.choices = std::move(choices);
        // The tests read the server's messages and the report straight after this call, so they
        // rely on the run having ended when it returns.
        run.sendEmails();
    }

    // Each message parses strictly and says what its own row says.
    void expectEachMessageFromItsRow(const QList<QByteArray>& messages, const QList<QStringList>& rows)
    {
        // A failed ASSERT leaves this helper but not the test that called it, so lines after the
        // call still run.
        ASSERT_EQ(messages.size(), rows.size());
        for (const QByteArray& message : messages) {
            const testsupport::StrictMail mail = testsupport::strictlyParsed(message);
            EXPECT_EQ(mail.defects, QStringList{}) << message.constData();
            // The row is found by the To address and not by position, so the messages may come in
            // any order. An address that is in no row fails below instead of dereferencing the end
            // iterator.
            const auto row = std::find_if(rows.cbegin(), rows.cend(),
                                          [&](const QStringList& r) { return r[0] == mail.toAddress; });
            ASSERT_NE(row, rows.cend()) << mail.toAddress.toStdString();
            const QString name = (*row)[1];
            EXPECT_EQ(mail.fromName, name + QStringLiteral(" at Shop"));
            EXPECT_EQ(mail.fromAddress, QStringLiteral("sender@example.com"));
            // The two-argument arg() replaces both places in one pass, so a "%1" or "%2" inside a
            // value would not be filled in turn.
            EXPECT_EQ(mail.subject, QStringLiteral("Invoice %1 for %2").arg((*row)[2], name));
            // For the first customer this is "Dear Anna,", "your city: Köln." and "{{ stays", each
            // ended by a newline. It holds for the window's default body only, as the sender and
            // subject checks do for theirs.
            EXPECT_EQ(mail.body, QStringLiteral("Dear %1,\nyour city: %2.\n{{ stays\n").arg(name, (*row)[3]));
            EXPECT_EQ(mail.attachments,
                      (QList<testsupport::StrictAttachment>{{(*row)[2] + QStringLiteral(".pdf"), "application/pdf"}}));
        }
    }

    // Declared first and so destroyed last, after the log and the run that work with paths inside
    // it.
    testsupport::TempFolder dir;
    QString invoices;
    testsupport::ScopedPrompts prompts;
    // The callback writes to window, which is declared further down, so the log may report
    // failures only while window exists.
    ActivityLog log{[this](const QString& failure) { window.report.append(failure); }};
    TSyncSmtpCli client;
    TableWindow window;
    // Last, because it is built from the three members above, and for the same reason it is the
    // first to be destroyed.
    SendRun run{window, client, log};
};

const QList<QStringList> kCustomers = {
    {"anna@example.com", "Anna", "17", "Köln"},
    {"bo@example.net", "Bø Ødegård", "18", "Tromsø"},
    {"cy@example.org", "Cy", "19", "Lyon"},
};

// In a Markdown message a value shows as it is in both parts: as typed in
// the text part, as text in the HTML part (never markup, never Markdown),
// and percent-encoded inside a link's target.
TEST_F(SendRunFields, AHostileValueShowsAsTextInBothPartsOfAMarkdownMessage)
{
    window.format = MessageFormat::Markdown;
    window.subjectText = QStringLiteral("News for {{first name}}");
    window.from = QStringLiteral("sender@example.com");
    // The fields stand in the places that need different treatment: a heading, strong text, and
    // both the path and the query of a link target.
    window.body = {QStringLiteral("# Hello {{first name}}"), QString(), QStringLiteral("From **{{city}}**."), QString(),
                   QStringLiteral("[Your page](https://example.com/u/{{first name}}?c={{city}})")};
    // The first row tries to bring in HTML and to close an attribute with "\">"; the second brings
    // Markdown syntax and an "&" that would split the query. "a b&c" has to read the same in the
    // text part, "a b&amp;c" in the HTML and "a%20b%26c" in the link.
    window.rows = {{"ann@example.com", "<script>alert(1)</script>", "1", "\"><img src=x>"},
                   {"bob@example.com", "**Bob** [x](javascript:y)", "2", "a b&c"}};
    TlsSmtpd server(TlsSmtpd::plainOptions());
    window.port = server.portText();
    sendEmails();

    const QList<QByteArray> messages = server.messages();
    // An ASSERT, because the loop below indexes both messages.
    ASSERT_EQ(messages.size(), 2);
    const struct {
        QStringList text;
        QStringList htmlHas;
    } expected[] = {
        {{"# Hello <script>alert(1)</script>", "", "From **\"><img src=x>**.", "",
          "[Your page](https://example.com/u/<script>alert(1)</script>?c=\"><img src=x>)"},
         {"<h1>Hello &lt;script&gt;alert(1)&lt;/script&gt;</h1>", "<strong>&quot;&gt;&lt;img src=x&gt;</strong>",
          "<a href=\"https://example.com/u/%3Cscript%3Ealert%281%29%3C%2Fscript%3E?c=%22%3E%3Cimg%20src%3Dx%3E\">"
          "Your page</a>"}},
        {{"# Hello **Bob** [x](javascript:y)", "", "From **a b&c**.", "",
          "[Your page](https://example.com/u/**Bob** [x](javascript:y)?c=a b&c)"},
         {"<h1>Hello **Bob** [x](javascript:y)</h1>", "<strong>a b&amp;c</strong>",
          "<a href=\"https://example.com/u/%2A%2ABob%2A%2A%20%5Bx%5D%28javascript%3Ay%29?c=a%20b%26c\">"}},
    };
    // Messages and expectations are paired by index, so this relies on the server listing messages
    // in the order of the rows.
    for (int i = 0; i < 2; ++i) {
        const testsupport::StrictMail mail = testsupport::strictlyParsed(messages[i]);
        EXPECT_EQ(mail.defects, QStringList{}) << messages[i].constData();
        EXPECT_EQ(mail.structure, QStringList({"multipart/alternative", "text/plain", "text/html"}));
        // The added empty string makes join end with a newline too, as the parsed body does: five
        // lines give five newlines.
        EXPECT_EQ(mail.body, (expected[i].text + QStringList{QString()}).join(QLatin1Char('\n')));
        EXPECT_EQ(mail.htmlErrors, QStringList{}) << mail.html.toStdString();
        for (const QString& fragment : expected[i].htmlHas)
            EXPECT_TRUE(mail.html.contains(fragment)) << fragment.toStdString() << "\n" << mail.html.toStdString();
        // An escaped value contains "&lt;script", which does not match "<script", so a plain
        // search is enough. The visible text "javascript:y" is allowed; what must not appear is an
        // href starting with it.
        for (const char* markup : {"<script", "<img", "<em>", "href=\"javascript"})
            EXPECT_FALSE(mail.html.contains(QLatin1String(markup))) << markup;
    }
}

TEST_F(SendRunFields, EveryMessageIsFilledFromItsOwnRowThroughAiosmtpdAndTheStrictPostfix)
{
    for (const QStringList& row : kCustomers)
        invoice(row[2], "%PDF-1.4 invoice " + row[2].toLatin1() + "\n");
    window.rows = kCustomers;
    window.attachments = {invoices + QStringLiteral("/{{id}}.pdf")};
    {
        SCOPED_TRACE("aiosmtpd");
        TlsSmtpd server(TlsSmtpd::plainOptions());
        window.port = server.portText();
        sendEmails();
        expectEachMessageFromItsRow(server.messages(), kCustomers);
        // All rows are full and all three invoices exist, so there is nothing else to ask about.
        EXPECT_EQ(prompts.asked.size(), 1); // the connection question alone
    }
    using testsupport::StrictPostfix;
    // Without a usable Postfix the test ends here as passed, on the strength of the aiosmtpd half.
    if (!StrictPostfix::unavailableReason().isEmpty())
        return; // said by the strict server's own tests
    SCOPED_TRACE("the strict Postfix");
    StrictPostfix postfix;
    ASSERT_TRUE(postfix.running()) << postfix.failure().toStdString();
    window.port = postfix.portText();
    // A journal of its own, so that nobody is left out as reached already.
    testsupport::TempFolder programFolder;
    Application::setExecutablePath(programFolder.path(QStringLiteral("skyvane-mailer")));
    sendEmails();
    // Postfix accepts a message into its queue and delivers it afterwards, so the end of the run
    // does not mean the messages are there yet; hence the wait for three.
    expectEachMessageFromItsRow(postfix.waitForDelivered(3), kCustomers);
}

// A value with CR LF and a header of its own stays inside the header it is
// in: no Bcc line, one recipient; in the body it is text.
TEST_F(SendRunFields, AValueWithALineBreakAndAHeaderInjectsNothing)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    window.port = server.portText();
    // Anna's name breaks the line with CR LF and her id with a lone LF, so both forms are tried.
    // Her city is itself "{{id}}", which shows whether a filled-in value is searched for fields
    // again.
    window.rows = {{"anna@example.com", "Anna\r\nBcc: victim@example.org", "17\nX-Evil: 1", "{{id}}"},
                   {"bo@example.net", "Bo \"<evil@evil.example>\"", "18", "Oslo"}};
    sendEmails();

    const QList<QByteArray> messages = server.messages();
    ASSERT_EQ(messages.size(), 2);
    // A name with an address of its own changes neither the sender nor the envelope.
    for (const TlsSmtpd::Envelope& envelope : server.envelopes())
        EXPECT_EQ(envelope.mailFrom, "sender@example.com");
    const testsupport::StrictMail bo = testsupport::strictlyParsed(messages[1]);
    EXPECT_EQ(bo.defects, QStringList{});
    EXPECT_EQ(bo.fromAddress, QStringLiteral("sender@example.com"));
    EXPECT_EQ(bo.fromName, QStringLiteral("Bo \"<evil@evil.example>\" at Shop"));
    // The +2 keeps the CR LF that ends the last header line. The searches below begin with a line
    // break, so they find a header of that name but not the same words inside the subject, where
    // they are expected.
    const QByteArray header = messages[0].left(messages[0].indexOf("\r\n\r\n") + 2);
    EXPECT_FALSE(header.contains("\r\nBcc:")) << header.constData();
    EXPECT_FALSE(header.contains("\r\nX-Evil:")) << header.constData();
    EXPECT_EQ(server.envelopes().value(0).rcptTo, QList<QByteArray>{"anna@example.com"});
    const testsupport::StrictMail mail = testsupport::strictlyParsed(messages[0]);
    EXPECT_EQ(mail.defects, QStringList{});
    // A line break in a value becomes one space in a header, whether it was CR LF or LF:
    // "17\nX-Evil: 1" reads "17 X-Evil: 1".
    EXPECT_EQ(mail.subject, QStringLiteral("Invoice 17 X-Evil: 1 for Anna Bcc: victim@example.org"));
    EXPECT_EQ(mail.fromName, QStringLiteral("Anna Bcc: victim@example.org at Shop"));
    // In the body the value keeps its lines, and "{{id}}" in a cell is text.
    EXPECT_EQ(mail.body, QStringLiteral("Dear Anna\nBcc: victim@example.org,\nyour city: {{id}}.\n{{ stays\n"));
}

TEST_F(SendRunFields, AnUnknownFieldRefusesTheRunNamingEveryOneAndSendsNothing)
{
    TlsSmtpd server(TlsSmtpd::plainOptions());
    window.port = server.portText();
    window.rows = kCustomers;
    // One misspelled field is in the subject and another in an attachment path, so the check has
    // to cover both places before the run starts.
    window.subjectText = QStringLiteral("For {{frist name}}");
    window.attachments = {QStringLiteral("invoices/{{idd}}.pdf")};
    sendEmails();

    // A single warning carries both fields, the subject's before the attachment's, and the
    // suggestion uses the list's own spelling, "First Name".
    EXPECT_EQ(prompts.texts(Kind::Warning),
              QStringList{"Unknown field {{frist name}} — did you mean {{First Name}}?\n"
                          "Unknown field {{idd}} — did you mean {{id}}?"});
    EXPECT_TRUE(server.messages().isEmpty());
    // An empty transcript is stricter than no messages: the run is refused before it talks to the
    // server at all.
    EXPECT_TRUE(server.transcript().isEmpty()) << server.transcript().toStdString();
    EXPECT_FALSE(run.running());
}

// Rows that leave a field without a fallback empty are counted and asked
// about once: sent with it empty, left out, or nothing sent at all.
TEST_F(SendRunFields, RowsWithAnEmptyFieldAreAskedAboutOnce)
{
    // Bo's city is empty and Cy's is a single space, which counts as empty too. Di lacks only the
    // name, which falls back to "customer" in the body, so the question must speak of 2 recipients
    // and not 3.
    const QList<QStringList> rows = {kCustomers[0],
                                     {"bo@example.net", "Bo", "18", ""},
                                     {"cy@example.org", "Cy", "19", " "},
                                     {"di@example.com", "", "20", "Rome"}};
    const struct Case {
        const char* what;
        Prompts::Answer answer;
        QStringList sentTo;
        QStringList reportRows;
    } cases[] = {
        {"send",
         Prompts::Answer::Yes,
         {"anna@example.com", "bo@example.net", "cy@example.org", "di@example.com"},
         {"anna@example.com,sent", "bo@example.net,sent", "cy@example.org,sent", "di@example.com,sent"}},
        {"skip",
         Prompts::Answer::No,
         {"anna@example.com", "di@example.com"},
         {"anna@example.com,sent", "bo@example.net,skipped", "cy@example.org,skipped", "di@example.com,sent"}},
        {"cancel", Prompts::Answer::Cancel, {}, {}},
    };
    // The name only in the body, where it has a fallback.
    window.from = QStringLiteral("sender@example.com");
    window.subjectText = QStringLiteral("Invoice {{id}}");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder programFolder; // a journal and a report of its own
        Application::setExecutablePath(programFolder.path(QStringLiteral("skyvane-mailer")));
        TlsSmtpd server(TlsSmtpd::plainOptions());
        window.port = server.portText();
        window.rows = rows;
        // Answers and questions of the previous case go, so that the count of one question below
        // is about this case alone.
        prompts.clear();
        window.report.clear();
        sendEmails({c.answer});

        const QStringList questions = prompts.texts(Kind::YesNoCancel);
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(fieldcheck::isEmptyFieldsQuestion(questions[0]));
        EXPECT_TRUE(
            questions[0].contains(QLatin1String("2 recipients have no value for {{city}}"))) // di has a fallback
            << questions[0].toStdString();
        QStringList sentTo;
        for (const TlsSmtpd::Envelope& envelope : server.envelopes())
            sentTo.append(QString::fromLatin1(envelope.rcptTo.value(0)));
        EXPECT_EQ(sentTo, c.sentTo);
        QStringList outcomes;
        // mid(1) drops the header row, and section keeps the first two columns, address and
        // outcome. After Cancel nothing may remain.
        for (const QString& row : reportRows(programFolder.path()).mid(1))
            outcomes.append(row.section(QLatin1Char(','), 0, 1));
        EXPECT_EQ(outcomes, c.reportRows);
        // Compared with the answer and not just expected, so the line must be there after No and
        // must be absent after Yes and Cancel.
        EXPECT_EQ(window.report.contains(QStringLiteral("Skipping bo@example.net: no value for {{city}}")),
                  c.answer == Prompts::Answer::No);
    }
}

// A recipient whose file is not there is refused before anything of its
// message goes out; the others get theirs on the same session.
TEST_F(SendRunFields, ARecipientWhoseAttachmentIsMissingIsRefusedAndNeverSentWithoutIt)
{
    // Files for 17 and 19 only: the middle customer, with id 18, is the one without an attachment,
    // so the run has to go on past a refusal.
    invoice(QStringLiteral("17"), "%PDF 17");
    invoice(QStringLiteral("19"), "%PDF 19");
    TlsSmtpd server(TlsSmtpd::plainOptions());
    window.port = server.portText();
    window.rows = kCustomers;
    window.attachments = {invoices + QStringLiteral("/{{id}}.pdf")};
    sendEmails();

    expectEachMessageFromItsRow(server.messages(), {kCustomers[0], kCustomers[2]});
    const QString missing = invoices + QStringLiteral("/18.pdf");
    EXPECT_TRUE(
        window.report.contains(QStringLiteral("Can't send to bo@example.net: attachment %1 not found").arg(missing)));
    // Row 0 is the header and row 1 Anna, so value(2) is Bo's.
    EXPECT_EQ(reportRows(dir.path()).value(2).section(QLatin1Char(','), 0, 1),
              QStringLiteral("bo@example.net,refused"));
    EXPECT_EQ(window.report.mid(window.report.size() - 2), (QStringList{"2 emails sent succesfully", "1 failed"}));
    // A client that reconnects has to greet again, so a single EHLO shows that both messages went
    // over one connection.
    EXPECT_EQ(server.transcript().count(QLatin1String("b'EHLO tester.example'")),
              1) // nothing to drop: the session stays
        << server.transcript().toStdString();
}

// The journal knows the message by its files' contents: the same names
// with other contents are another message, which nobody has yet.
TEST_F(SendRunFields, TheJournalsNameFollowsTheAttachmentsContents)
{
    window.from = QStringLiteral("sender@example.com");
    window.subjectText = QStringLiteral("Terms");
    window.body = {QStringLiteral("See the terms.")};
    const QString terms = dir.write(QStringLiteral("terms.pdf"), "version 1");
    window.attachments = {terms};
    // Worked out anew on each call, reading terms.pdf as it is at that moment; that is why first
    // is kept before the file is overwritten.
    const auto journal = [&] {
        return SendJournal::pathFor({window.from, window.subjectText, window.body, attachmentIdentity({terms})});
    };
    const QString first = journal();
    dir.write(QStringLiteral("terms.pdf"), "version 2");
    EXPECT_NE(journal(), first);

    TlsSmtpd server(TlsSmtpd::plainOptions());
    window.port = server.portText();
    window.rows = {kCustomers[0]};
    sendEmails();
    // The run started after the change to "version 2", so it must have built its journal's name
    // from the same four parts as the lambda, with the new contents. The file is still there once
    // the run has ended.
    EXPECT_TRUE(QFileInfo::exists(journal()));
    EXPECT_FALSE(QFileInfo::exists(first));
    // Without attachments the name is what it always was.
    EXPECT_EQ(attachmentIdentity({}), QStringList{});
}

// The message changed during the run: fields the run did not check before
// it started, or that the list lacks, send nobody a message half-filled.
TEST_F(SendRunFields, FieldsThatTheRunDidNotCheckRefuseTheRecipientsAfterTheChange)
{
    const struct Case {
        const char* what;
        QString subjectAtStart, subjectLater, refusal;
    } cases[] = {
        {"added", QStringLiteral("Invoice"), QStringLiteral("Invoice {{id}}"),
         QStringLiteral("merge fields were added to the message during the run")},
        {"unknown", QStringLiteral("Invoice {{id}}"), QStringLiteral("Invoice {{idd}}"),
         QStringLiteral("Unknown field {{idd}} — did you mean {{id}}?")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TempFolder programFolder;
        Application::setExecutablePath(programFolder.path(QStringLiteral("skyvane-mailer")));
        TlsSmtpd server(TlsSmtpd::plainOptions());
        window.port = server.portText();
        window.from = QStringLiteral("sender@example.com");
        window.body = {QStringLiteral("Hello")};
        // Set again in each case, since the hook below leaves the changed subject behind.
        window.subjectText = c.subjectAtStart;
        window.rows = kCustomers;
        window.report.clear();
        // The hook fires at the first "." the client sends, the end of Anna's message. Hers is
        // complete by then, so Bo is the first recipient whose message is built from the changed
        // subject.
        sendrunsupport::whenSent(client, QStringLiteral("."), 1, [&] { window.subjectText = c.subjectLater; });
        sendEmails();

        ASSERT_EQ(server.messages().size(), 1);
        EXPECT_TRUE(window.report.contains(QStringLiteral("Can't send to bo@example.net: ") + c.refusal))
            << window.report.join('\n').toStdString();
        EXPECT_TRUE(window.report.contains(QStringLiteral("Can't send to cy@example.org: ") + c.refusal));
        EXPECT_EQ(window.report.mid(window.report.size() - 2), (QStringList{"1 emails sent succesfully", "2 failed"}));
    }
}

// A recipient refused for now is tried again with its own row, also when
// the list has changed meanwhile.
TEST_F(SendRunFields, ARecipientTriedAgainGetsTheMessageOfItsOwnRow)
{
    using sendrunsupport::session;
    // The dialogue for one delivered message. The address appears in RCPT, in the To header and in
    // the unsubscribe link, so a message mixed from two rows does not fit the script. Date and
    // Message-ID vary from run to run and cannot be spelled out.
    const auto transaction = [](const QString& to, const QString& subject, const QString& body) {
        return QStringList{"C: MAIL FROM:<sender@example.com>",
                           "S: 250 ok",
                           "C: RCPT TO:<" + to + ">",
                           "S: 250 ok",
                           "C: DATA",
                           "S: 354 go ahead",
                           "C: From: sender@example.com",
                           "C: To: " + to,
                           "C: Subject: " + subject,
                           "C: Mime-Version: 1.0",
                           "C: Content-Type: *",
                           "C: Content-Transfer-Encoding: 7bit",
                           "C: Date: *",
                           "C: Message-ID: *",
                           "C: List-Unsubscribe:",
                           "C:  <mailto:sender@example.com?subject=UNSUBSCRIBE%20" + to + ">",
                           "C: ",
                           "C: " + body,
                           "C: .",
                           "S: 250 queued"};
    };
    // Three sessions: Anna is turned away at RCPT with a temporary 451 and the client quits; Bo
    // gets his message; then Anna is tried again and gets hers.
    testsupport::ScriptedSmtpServer server(
        session()
        + QStringList{"C: MAIL FROM:<sender@example.com>", "S: 250 ok", "C: RCPT TO:<anna@example.com>",
                      "S: 451 greylisted", "C: QUIT", "D"}
        + session() + transaction("bo@example.net", "Invoice 18", "Hi Bo") + QStringList{"C: QUIT", "D"} + session()
        + transaction("anna@example.com", "Invoice 17", "Hi Anna") + QStringList{"C: QUIT", "S: 221 bye", "X"});
    window.port = server.portText();
    window.from = QStringLiteral("sender@example.com");
    window.subjectText = QStringLiteral("Invoice {{id}}");
    window.body = {QStringLiteral("Hi {{first name}}")};
    window.sendLimits = {0, 0, 2, 0};
    window.rows = {{"anna@example.com", "Anna", "17", "Köln"}, {"bo@example.net", "Bo", "18", "Oslo"}};
    // Once Bo has his message the list changes: the first row is another's.
    sendrunsupport::whenSent(client, QStringLiteral("."), 1, [&] {
        // Anna's first attempt ended before DATA, so the first "." is Bo's. Index 0 is Cy's from
        // here on: a retry that read the window again by index would send "Hi Cy" and "Invoice
        // 19", where the script expects "Hi Anna" and "Invoice 17". The right side is built before
        // the assignment, so rows[1] is still Bo's old row.
        window.rows = {{"cy@example.org", "Cy", "19", "Lyon"}, window.rows[1]};
    });
    sendEmails();

    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    // Anna's first refusal was only temporary and does not count as failed once the second attempt
    // succeeds.
    EXPECT_EQ(window.report.mid(window.report.size() - 2), (QStringList{"2 emails sent succesfully", "0 failed"}));
}

} // namespace
