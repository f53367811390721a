// The list manager over lists with columns: the table, its cells edited
// through the view's own editor, the columns added and removed, and the file
// written back as it came.
#include "listmanager/listtable.h"
#include "platform/application.h"
#include "tests/listmanager/listmanagerfixture.h"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using Kind = ScriptedPrompts::Kind;
using Rows = QList<QStringList>;

namespace {

const QByteArray kPeople = "Name;E-Mail;City\r\nCid;c@x.org;Linz\r\nAnna;a@x.org;\"Graz; Styria\"\r\n"
                           "Ben;b@x.org;Wels\r\nAnna B.;a@x.org;Graz\r\n";

class ListManagerColumns : public ListManagerFixture {
protected:
    QTableView* view() { return table(); }
    QAbstractItemModel* model() { return view()->model(); }
    QStringList headers()
    {
        QStringList names;
        for (int c = 0; c < model()->columnCount(); ++c)
            names.append(model()->headerData(c, Qt::Horizontal).toString());
        return names;
    }
    // Hides the fixture's open() to make people.csv the default name in place of list.ema; the
    // bytes still go into a real file that Open List then reads.
    void open(const QByteArray& bytes, const QString& name = QStringLiteral("people.csv"))
    {
        ListManagerFixture::open(bytes, name);
    }
    QByteArray saveAs(const QString& name)
    {
        // The path is queued before the click, because the click runs the whole command and the
        // save dialog takes its answer within it.
        prompts.files << dir.path(name);
        click("m_saveListButton");
        return dir.read(name);
    }
    // Types into a cell with the view's own editor, as a double click does.
    void typeInto(int row, int column, const QString& text)
    {
        // A missing editor ends only this helper: ASSERT_NE returns from the function it stands
        // in, and the calling test goes on with the cell unchanged. Call it with a row and column
        // that exist, since the index is not checked here.
        const QModelIndex cell = model()->index(row, column);
        view()->setCurrentIndex(cell);
        view()->edit(cell);
        // The view makes its cell editors children of the viewport, so this finds the one that
        // edit() has just opened.
        auto* editor = view()->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        // The editor opens with the cell's old text; with all of it selected, the first key typed
        // replaces it instead of adding to it.
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits in a queued call
    }
};

TEST_F(ListManagerColumns, ShowsTheColumnsAndSavesAnEditedCellBackInTheFilesFormat)
{
    open(kPeople);
    EXPECT_EQ(headers(), (QStringList{"Name", "E-Mail", "City"}));
    EXPECT_EQ(form.entries(), (QStringList{"c@x.org", "a@x.org", "b@x.org", "a@x.org"}));
    EXPECT_EQ(model()->index(1, 2).data().toString(), "Graz; Styria");
    EXPECT_FALSE(form.hasUnsavedChanges());

    // The window must be shown before the refused close below, since isVisible() would be false
    // afterwards for a window that was never shown.
    form.show();
    typeInto(2, 2, "Steyr; Upper Austria");
    // Row 2, column 2 is Ben's city, Wels until now; the other two cells of the row must come
    // through the edit unchanged.
    EXPECT_EQ(form.table().rows[2], (QStringList{"Ben", "b@x.org", "Steyr; Upper Austria"}));
    EXPECT_TRUE(form.hasUnsavedChanges());
    prompts.choices = {Prompts::Answer::Cancel}; // an edited cell is asked about at close
    form.close();
    EXPECT_EQ(prompts.texts(Kind::YesNoCancel), QStringList{"Save changes to " + dir.path("people.csv") + "?"});
    EXPECT_TRUE(form.isVisible());
    // The new cell holds the file's own separator, so it is written in quotes like the Graz one.
    // The other rows keep the bytes they came with.
    EXPECT_EQ(saveAs("saved.csv"),
              "Name;E-Mail;City\r\nCid;c@x.org;Linz\r\nAnna;a@x.org;\"Graz; Styria\"\r\n"
              "Ben;b@x.org;\"Steyr; Upper Austria\"\r\nAnna B.;a@x.org;Graz\r\n");
    EXPECT_EQ(prompts.asked.last().options.defaultExt, ".csv");
    EXPECT_FALSE(form.hasUnsavedChanges());
}

TEST_F(ListManagerColumns, FindSearchesEveryCell)
{
    open(kPeople);
    const struct {
        const char* typed;
        int row, column; // -1: nothing selected
    } cases[] = {
        {"graz", 1, 2}, {"b@", 2, 1}, {"anna b", 3, 0}, {"wels", 2, 2}, {"cid", 0, 0}, {"zz", -1, -1},
    };
    // Traced over kPeople: "graz" begins the city in rows 1 and 3 and the earlier one is taken,
    // "anna b" passes over the plain Anna of row 1, and "cid" is found although it stands in the
    // first row.
    for (const auto& c : cases) {
        edit()->setText(QLatin1String(c.typed));
        const QModelIndexList selected = view()->selectionModel()->selectedIndexes();
        if (c.row < 0) {
            EXPECT_TRUE(selected.isEmpty()) << c.typed;
            continue;
        }
        // One cell is selected and not its whole row. The check is fatal because the next lines
        // index into the list.
        ASSERT_EQ(selected.size(), 1) << c.typed;
        EXPECT_EQ(selected[0].row(), c.row) << c.typed;
        EXPECT_EQ(selected[0].column(), c.column) << c.typed;
    }
}

TEST_F(ListManagerColumns, SortDupesAddAndTestWorkOnTheAddressColumnWithWholeRows)
{
    open(kPeople);
    click("m_sortButton");
    EXPECT_EQ(form.table().rows,
              (Rows{{"Anna", "a@x.org", "Graz; Styria"},
                    {"Anna B.", "a@x.org", "Graz"},
                    {"Ben", "b@x.org", "Wels"},
                    {"Cid", "c@x.org", "Linz"}}));
    click("m_dupesButton");
    EXPECT_EQ(prompts.texts(Kind::Message), QStringList{"Removed 1 duplicates"});
    EXPECT_EQ(form.entries(), (QStringList{"a@x.org", "b@x.org", "c@x.org"}));
    // The first of the equal rows stays with all its cells; Anna B. from Graz is the one that
    // goes, although her name differs.
    EXPECT_EQ(form.table().rows[0], (QStringList{"Anna", "a@x.org", "Graz; Styria"}));

    edit()->setText("bz@x.org");
    click("m_addButton"); // Add, in sorted place
    EXPECT_EQ(form.table().rows[2], (QStringList{"", "bz@x.org", ""}));

    // Without this the message about the duplicates would still be in the list and the comparison
    // below would fail.
    prompts.clear();
    click("m_testButton"); // Test: the addresses, not the names
    EXPECT_EQ(prompts.texts(Kind::Message), QStringList{"No problems found in list."});
}

TEST_F(ListManagerColumns, ColumnsAreAddedByTheTypedNameAndRemovedButNotTheAddresses)
{
    open(kPeople);
    prompts.clear();
    const struct {
        const char* typed;
        QString message; // empty: added
    } adding[] = {
        {"  ", "Type the new column's name in the find box first"},
        {"Type in start of email address to find...", "Type the new column's name in the find box first"},
        {"city", "There is a column named city already"},
        {" Invoice ", ""},
    };
    // Blanks alone and the find box's own prompt text both count as nothing typed. "city" clashes
    // with City, letter case aside, and " Invoice " loses its blanks before it becomes a header.
    for (const auto& c : adding) {
        prompts.clear();
        edit()->setText(QLatin1String(c.typed));
        click("m_addColumnButton");
        EXPECT_EQ(prompts.texts(Kind::Message), c.message.isEmpty() ? QStringList{} : QStringList{c.message})
            << c.typed;
    }
    EXPECT_EQ(headers(), (QStringList{"Name", "E-Mail", "City", "Invoice"}));
    EXPECT_EQ(form.table().rows[0], (QStringList{"Cid", "c@x.org", "Linz", ""}));

    prompts.clear();
    // Remove Column takes the column of the current cell, here E-Mail, and refuses it with a
    // message instead of a question.
    view()->setCurrentIndex(model()->index(0, 1));
    click("m_removeColumnButton");
    EXPECT_EQ(prompts.texts(Kind::Message), QStringList{"The column of the addresses stays"});

    view()->setCurrentIndex(model()->index(0, 0));
    // The first click is answered No and must leave all four columns; the second is answered Yes
    // and takes Name away.
    prompts.answers = {false, true};
    click("m_removeColumnButton");
    EXPECT_EQ(headers().size(), 4);
    click("m_removeColumnButton");
    EXPECT_EQ(prompts.texts(Kind::Question), QStringList(2, "Remove the column Name and its cells?"));
    EXPECT_EQ(headers(), (QStringList{"E-Mail", "City", "Invoice"}));
    // With Name gone the addresses move from column 1 to column 0, and entries() has to follow
    // them there.
    EXPECT_EQ(form.entries(), (QStringList{"c@x.org", "a@x.org", "b@x.org", "a@x.org"}));
    // The empty Invoice cells still count as cells, so each row ends with a separator, and the
    // header and the rows keep three cells each.
    EXPECT_EQ(saveAs("fewer.csv"),
              "E-Mail;City;Invoice\r\nc@x.org;Linz;\r\na@x.org;\"Graz; Styria\";\r\n"
              "b@x.org;Wels;\r\na@x.org;Graz;\r\n");
}

TEST_F(ListManagerColumns, AnAddressFileShowsOneColumnAndGainsAHeaderWithAColumn)
{
    open("b@x.org\r\na@x.org\r\n", "list.ema");
    // "Address" is only what the table shows for a file without a header. Once there is a second
    // column the file needs a header line, and the address column is then named "email" in it.
    EXPECT_EQ(headers(), QStringList{"Address"});
    edit()->setText("Name");
    click("m_addColumnButton");
    EXPECT_EQ(headers(), (QStringList{"email", "Name"}));
    EXPECT_EQ(saveAs("list.csv"), "email,Name\r\nb@x.org,\r\na@x.org,\r\n");
}

// The suppression file has a window of its own: the columns of the list
// manager's list never reach it.
TEST_F(ListManagerColumns, TheSuppressionFileGainsNoColumn)
{
    const QByteArray suppressed = "gone@x.org\tunsubscribed\t2026-12-30\r\n";
    dir.write("suppressed.txt", suppressed);
    click("m_suppressedButton");
    edit()->setText("Reason");
    click("m_addColumnButton");
    // Compared byte for byte, so even a rewrite that added one empty cell at the end of the line
    // would fail.
    EXPECT_EQ(dir.read("suppressed.txt"), suppressed);
    EXPECT_TRUE(form.entries().isEmpty());
}

TEST_F(ListManagerColumns, RowsLeftOutAreToldAndABadFileLeavesTheListAsItWas)
{
    open("email,name\na@x.org,Anna\nb@x.org\n");
    EXPECT_EQ(prompts.texts(Kind::Message),
              QStringList{"Left out 1 rows of " + dir.path("people.csv")
                          + " that do not have the header's 2 cells: line 3 (1 cells)"});
    EXPECT_EQ(form.entries(), QStringList{"a@x.org"});

    prompts.clear();
    open("email,email\r\n", "twice.csv");
    EXPECT_EQ(prompts.texts(Kind::Error),
              QStringList{"The header of " + dir.path("twice.csv") + " names the column \"email\" twice: email,email"});
    // The refused file must not have emptied the table on its way: the row of the earlier file is
    // still there, and neither the row left out nor the failed open counts as a change.
    EXPECT_EQ(form.entries(), QStringList{"a@x.org"});
    EXPECT_FALSE(form.hasUnsavedChanges());
}

// Calls fileBytes() on a table built by hand, without a window, so the encoding and format can be
// set apart from any file read.
TEST(ListTable, WritesTextThatNoLongerFitsLatin1AsUtf8AndKeepsAByteOrderMark)
{
    using listmanager::ListTable;
    ListTable table;
    table.columns = QStringList{"email", "name"};
    table.format = csv::Format{};
    table.encoding = textcodec::TextEncoding::Latin1;
    table.rows = {{"a@x.org", QString::fromUtf8("J\xC3\xBCrgen")}};
    EXPECT_EQ(listmanager::fileBytes(table), "email,name\r\na@x.org,J\xFCrgen\r\n");
    // The euro sign has no place in Latin-1, so the whole text is written as UTF-8, although the
    // table still says Latin1.
    table.rows[0][1] = QString::fromUtf8("\xE2\x82\xAC 5");
    EXPECT_EQ(listmanager::fileBytes(table), "email,name\r\na@x.org,\xE2\x82\xAC 5\r\n");

    table.encoding = textcodec::TextEncoding::Utf8;
    table.format->byteOrderMark = true;
    table.format->separator = '\t';
    table.format->lineEnd = csv::LineEnd::Lf;
    // The tab is now the separator, so a cell that holds one has to be quoted.
    table.rows[0][1] = "a\tb";
    // The byte order mark is a literal of its own because a hex escape takes in all hex digits
    // that follow, and the "e" of "email" would become part of the last one.
    EXPECT_EQ(listmanager::fileBytes(table),
              "\xEF\xBB\xBF"
              "email\tname\na@x.org\t\"a\tb\"\n");
}

} // namespace
