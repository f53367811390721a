// The merge fields as a table of texts: how each is read, filled and
// checked against a list's header.
#include "mailing/mergefields.h"
#include "mailing/recipientmessage.h"
#include "tests/support/testsupport.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using mergefields::Form;
using mergefields::Template;

// The header that most cases bind to. "First Name" has capitals and a blank, so that fields
// written as "first name" show that letter case does not count.
const QStringList kColumns = {QStringLiteral("email"), QStringLiteral("First Name"), QStringLiteral("id"),
                              QStringLiteral("city")};

// One row of the table. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores, as GoogleTest demands.
struct FillCase {
    const char* name;
    QString text;
    QStringList cells; // in kColumns' order
    Form form;
    QString expected;
};

class Filling : public ::testing::TestWithParam<FillCase> {};

TEST_P(Filling, GivesTheRowsText)
{
    const FillCase& c = GetParam();
    Template text(c.text);
    // bind looks up the fields' names among the columns and returns those it does not find. It
    // comes before fill, and an empty result here shows that each field of the text has its
    // column.
    EXPECT_EQ(text.bind(kColumns), QStringList{});
    EXPECT_EQ(text.fill(c.cells, c.form), c.expected);
}

// A row with all four cells filled. The ö shows that values beyond ASCII come through unchanged.
const QStringList kAnna = {QStringLiteral("anna@example.com"), QStringLiteral("Anna"), QStringLiteral("17"),
                           QStringLiteral("Köln")};

// A cell that is missing, empty or only blanks takes the fallback, and a missing one without a
// fallback gives nothing. Four opening braces stand for two literal ones: "{{{{id}} is {{id}}"
// becomes "{{id}} is 17", because after the literal pair "id}}" is plain text. An opening that is
// never closed stays as text, and in "x {{ {{id}}" the field starts at the inner pair. In a header
// CR LF gives one blank, as does a lone CR or LF; the body form leaves them alone.
INSTANTIATE_TEST_SUITE_P(
    Texts, Filling,
    ::testing::Values(
        FillCase{"NoField", QStringLiteral("Dear customer"), kAnna, Form::Header, QStringLiteral("Dear customer")},
        FillCase{"Empty", QString(), kAnna, Form::Header, QString()},
        FillCase{"OneField", QStringLiteral("Dear {{First Name}},"), kAnna, Form::Body, QStringLiteral("Dear Anna,")},
        FillCase{"AnyCaseAndBlanks", QStringLiteral("{{ first name }}/{{ID}}/{{City}}"), kAnna, Form::Header,
                 QStringLiteral("Anna/17/Köln")},
        FillCase{"FieldsSideBySide", QStringLiteral("{{id}}{{id}}{{city}}"), kAnna, Form::Header,
                 QStringLiteral("1717Köln")},
        FillCase{"FallbackForAnEmptyCell",
                 QStringLiteral("Dear {{first name|friend}}"),
                 {QStringLiteral("a@example.com"), QString(), QStringLiteral("1"), QString()},
                 Form::Header,
                 QStringLiteral("Dear friend")},
        FillCase{"FallbackForABlankCell",
                 QStringLiteral("Dear {{first name|friend}}"),
                 {QStringLiteral("a@example.com"), QStringLiteral("  ")},
                 Form::Header,
                 QStringLiteral("Dear friend")},
        FillCase{"FallbackUnusedWhenFilled", QStringLiteral("Dear {{first name|friend}}"), kAnna, Form::Header,
                 QStringLiteral("Dear Anna")},
        FillCase{"FallbackMayBeEmpty",
                 QStringLiteral("Dear {{first name|}}!"),
                 {QStringLiteral("a@example.com")},
                 Form::Header,
                 QStringLiteral("Dear !")},
        FillCase{"RowShorterThanHeader",
                 QStringLiteral("[{{city}}]"),
                 {QStringLiteral("a@example.com")},
                 Form::Header,
                 QStringLiteral("[]")},
        FillCase{"QuadrupleBraceIsALiteral", QStringLiteral("{{{{id}} is {{id}}"), kAnna, Form::Header,
                 QStringLiteral("{{id}} is 17")},
        FillCase{"UnclosedStaysText", QStringLiteral("a {{id and {{ more"), kAnna, Form::Header,
                 QStringLiteral("a {{id and {{ more")},
        FillCase{"QuadrupleBraceAfterAnUnclosedOne", QStringLiteral("a {{ b {{{{"), kAnna, Form::Header,
                 QStringLiteral("a {{ b {{")},
        FillCase{"InnermostOpeningCounts", QStringLiteral("x {{ {{id}}"), kAnna, Form::Header,
                 QStringLiteral("x {{ 17")},
        FillCase{"ClosingAloneIsText", QStringLiteral("}} {{id}} }}"), kAnna, Form::Header, QStringLiteral("}} 17 }}")},
        // A value is put in as it stands, never read as a field again.
        FillCase{"ValueHoldingAFieldIsNotExpanded",
                 QStringLiteral("Hi {{first name}}"),
                 {QStringLiteral("a@example.com"), QStringLiteral("{{id}} {{{{"), QStringLiteral("17")},
                 Form::Header,
                 QStringLiteral("Hi {{id}} {{{{")},
        // No value starts a header line of its own.
        FillCase{"LineBreaksInAHeaderBecomeBlanks",
                 QStringLiteral("Re: {{first name}}"),
                 {QStringLiteral("a@example.com"), QStringLiteral("x\r\nBcc: victim@example.org\rY\nZ")},
                 Form::Header,
                 QStringLiteral("Re: x Bcc: victim@example.org Y Z")},
        FillCase{"LineBreaksInTheBodyStay",
                 QStringLiteral("{{first name}}"),
                 {QStringLiteral("a@example.com"), QStringLiteral("x\r\nBcc: y")},
                 Form::Body,
                 QStringLiteral("x\r\nBcc: y")}),
    [](const ::testing::TestParamInfo<FillCase>& row) { return std::string(row.param.name); });

// Each case brings its own columns, since the suggestion depends on them. The expected lines stand
// in the order in which the unknown fields first appear in the text.
struct CheckCase {
    const char* name;
    QString text;
    QStringList columns;
    QStringList lines;
};

class Checking : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Checking, NamesEveryUnknownFieldWithTheClosestColumn)
{
    const CheckCase& c = GetParam();
    Template text(c.text);
    // The names that bind could not find go straight into the messages, so this covers both steps;
    // a text whose fields are all known must give no line.
    EXPECT_EQ(mergefields::unknownFieldLines(text.bind(c.columns), c.columns), c.lines);
}

// A field that occurs twice is told once, without its fallback: "{{idd|x}}" is reported as
// "{{idd}}". The suggestion is spelt as the column is, so "frist name" is answered with "First
// Name". For the empty name it is id, the shortest of the four.
INSTANTIATE_TEST_SUITE_P(
    Texts, Checking,
    ::testing::Values(CheckCase{"AllKnown", QStringLiteral("{{email}} {{ID|0}}"), kColumns, {}},
                      CheckCase{"Misspelt",
                                QStringLiteral("Dear {{nmae}}"),
                                {QStringLiteral("email"), QStringLiteral("name")},
                                {QStringLiteral("Unknown field {{nmae}} — did you mean {{name}}?")}},
                      CheckCase{"EveryUnknownOnce",
                                QStringLiteral("{{frist name}} {{idd|x}} {{frist name}} {{city}}"),
                                kColumns,
                                {QStringLiteral("Unknown field {{frist name}} — did you mean {{First Name}}?"),
                                 QStringLiteral("Unknown field {{idd}} — did you mean {{id}}?")}},
                      CheckCase{"NoColumns",
                                QStringLiteral("{{name}}"),
                                {},
                                {QStringLiteral("Unknown field {{name}} — the list has no columns")}},
                      CheckCase{"EmptyName",
                                QStringLiteral("a {{}} b"),
                                kColumns,
                                {QStringLiteral("Unknown field {{}} — did you mean {{id}}?")}},
                      // A field ends at its first "}}": a column named with one cannot be
                      // named, and the message says why rather than suggest it.
                      CheckCase{
                          "ColumnWithClosingInItsName",
                          QStringLiteral("{{a}}b}}"),
                          {QStringLiteral("email"), QStringLiteral("a}}b")},
                          {QStringLiteral("Unknown field {{a}} — the column a}}b cannot be named in a field: its name "
                                          "holds }} or |")}}),
    [](const ::testing::TestParamInfo<CheckCase>& row) { return std::string(row.param.name); });

TEST(MergeFields, AFieldWithoutFallbackIsEmptyOnlyWhereItsCellIs)
{
    Template text(QStringLiteral("{{first name}} {{city|somewhere}}"));
    text.bind(kColumns);
    EXPECT_EQ(text.emptyField(kAnna), QString());
    // The name comes back as the template spells it, not as the column does. The row has no cell
    // for city either, but city's fallback keeps it from being named.
    EXPECT_EQ(text.emptyField({QStringLiteral("a@example.com"), QStringLiteral(" ")}), QStringLiteral("first name"));
    EXPECT_EQ(text.emptyField({QStringLiteral("a@example.com"), QStringLiteral("Bo")}),
              QString()); // city has a fallback
    // The first four braces are a literal pair, so the closing pair has nothing to close. No bind
    // is needed to ask this.
    EXPECT_FALSE(Template(QStringLiteral("{{{{not a field}}")).hasFields());
}

// The message of one recipient: every part filled from its row, the body's
// values with line breaks as rows of their own, attachments that are there.
TEST(RecipientMessage, EveryPartIsFilledFromTheRecipientsRow)
{
    testsupport::TempFolder dir;
    // The file has to exist under the name the row gives, 17.pdf, or compose would refuse the
    // recipient.
    dir.write(QStringLiteral("17.pdf"), "%PDF-1.4\n");
    MessageTemplate message(
        {QStringLiteral("{{first name}} from Shop <shop@example.com>"),
         QStringLiteral("Invoice {{id}} for {{first name}}"),
         {QStringLiteral("Dear {{first name|customer}},"), QStringLiteral("{{city}}"), QStringLiteral("Bye")},
         {dir.path(QStringLiteral("{{id}}.pdf"))}});
    ASSERT_EQ(message.bind(kColumns), QStringList{});
    // Two values hold line breaks, to show both treatments in one message: blanks in the sender
    // and subject, new rows in the body.
    const QStringList row = {QStringLiteral("anna@example.com"), QStringLiteral("Anna\r\nBcc: x@example.org"),
                             QStringLiteral("17"), QStringLiteral("Köln\nRhein")};
    const RecipientMessage filled = message.compose(row);
    EXPECT_EQ(filled.refusal, QString());
    EXPECT_EQ(filled.from, QStringLiteral("Anna Bcc: x@example.org from Shop <shop@example.com>"));
    EXPECT_EQ(filled.subject, QStringLiteral("Invoice 17 for Anna Bcc: x@example.org"));
    // Three rows of the template become five. The comma after the field follows the end of the
    // value, so it lands on the second row, and CR LF counts as one break, leaving no empty row
    // between.
    EXPECT_EQ(filled.bodyRows, (QStringList{"Dear Anna", "Bcc: x@example.org,", "Köln", "Rhein", "Bye"}));
    EXPECT_EQ(filled.attachments, QStringList{dir.path(QStringLiteral("17.pdf"))});
}

TEST(RecipientMessage, AMissingFileOrAValueNamingAnotherFolderRefusesTheRecipient)
{
    testsupport::TempFolder dir;
    dir.write(QStringLiteral("secret"), "x");
    MessageTemplate message({QStringLiteral("shop@example.com"),
                             QStringLiteral("Invoice"),
                             {QStringLiteral("Hi")},
                             {dir.path(QStringLiteral("invoices/{{id}}.pdf"))}});
    ASSERT_EQ(message.bind(kColumns), QStringList{});
    // Only the id changes between the calls, so a refusal can come only from the attachment's
    // path.
    const auto refusalFor = [&](const QString& id) {
        return message.compose({QStringLiteral("a@example.com"), QStringLiteral("A"), id}).refusal;
    };
    // The refusal names the path after filling, so that the user sees which file was looked for.
    EXPECT_EQ(refusalFor(QStringLiteral("17")),
              QStringLiteral("attachment %1 not found").arg(dir.path(QStringLiteral("invoices/17.pdf"))));
    EXPECT_TRUE(refusalFor(QStringLiteral("../../secret")).contains(QLatin1String("names another folder")));
    // The value itself is judged, not the path it leads to: filled in, ".." would give the plain
    // file name "...pdf" in the same folder, and it is refused all the same.
    EXPECT_TRUE(refusalFor(QStringLiteral("..")).contains(QLatin1String("names another folder")));
}

TEST(RecipientMessage, WithoutFieldsTheDraftIsTheMessageAsItStands)
{
    // Both texts hold braces but no field. Template::fill alone would turn the four braces into
    // two; a message without any field skips that step, so the subject keeps all four.
    const MessageDraft draft{
        QStringLiteral("a@example.com"), QStringLiteral("{{{{ literal"), {QStringLiteral("x {{ y"), QString()}, {}};
    MessageTemplate message(draft);
    EXPECT_FALSE(message.hasFields());
    // An empty row will do here, and no bind came before, because nothing has to be looked up.
    const RecipientMessage filled = message.compose({});
    EXPECT_EQ(filled.subject, draft.subject); // sent as today: nothing is read into it
    EXPECT_EQ(filled.bodyRows, draft.bodyRows);
}

// The journal knows a message by its files' contents, and by the names as
// written of files that differ by recipient.
TEST(RecipientMessage, TheJournalsIdentityFollowsTheAttachmentsContents)
{
    testsupport::TempFolder dir;
    const QString file = dir.write(QStringLiteral("terms.pdf"), "first");
    const QStringList before = attachmentIdentity({file});
    dir.write(QStringLiteral("terms.pdf"), "second");
    EXPECT_NE(attachmentIdentity({file}), before);
    // Writing the first contents again brings the first identity back, so it rests on the bytes
    // and not on when the file was written.
    dir.write(QStringLiteral("terms.pdf"), "first");
    EXPECT_EQ(attachmentIdentity({file}), before);
    // No such file exists here: a path with a field differs by recipient, so it is not read but
    // kept as written behind "fields:".
    EXPECT_EQ(attachmentIdentity({QStringLiteral("inv/{{id}}.pdf")}), QStringList{"fields:inv/{{id}}.pdf"});
    EXPECT_EQ(attachmentIdentity({}), QStringList{});
}

} // namespace
