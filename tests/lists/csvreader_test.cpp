/*
 * Reads list files with columns into a TAddressList and checks the table, the saved bytes and the
 * way whole rows move. Most tests write literal bytes into a TempFolder, pass them through
 * readFile to lists::readListFile, and compare names, cells, note or error text. Two parameterised
 * suites run the accepted and the refused files; separate tests cover rows of the wrong length,
 * sizes and plain address files. The CsvRows fixture loads one small table for sorting,
 * duplicates, suppression and appending, where each address must keep its other cells.
 */
#include "lists/addresslist.h"
#include "lists/listfile.h"
#include "lists/subscriberextraction.h"
#include "lists/suppression.h"
#include "platform/error.h"
#include "platform/fileio.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

using Rows = QList<QStringList>;

// Goes by the column names, so a list without columns gives one empty row for each entry, and
// cells past the header are not looked at.
Rows rowsOf(const TAddressList& list)
{
    Rows rows;
    for (qsizetype i = 0; i < list.count(); ++i) {
        QStringList row;
        for (int c = 0; c < list.columnNames().size(); ++c)
            row.append(list.cell(i, c));
        rows.append(row);
    }
    return rows;
}

// The default name differs from the list.csv that the tests read, so saving leaves the source file
// alone. The bytes are read back only after commit().
QByteArray savedBytes(const TempFolder& dir, const TAddressList& list, const QString& name = "saved.csv")
{
    fileio::SaveStream out(dir.path(name));
    list.writeTo(out);
    out.commit();
    return dir.read(name);
}

// What reading a file gives: the error's text, or the table and the note.
struct Read {
    QString error;
    QString note;
    TAddressList list;
};

// Only AppError is caught; another exception fails the test. After an error the note stays empty,
// so callers check error before they look at the list.
Read readFile(const TempFolder& dir, const QString& name, const QByteArray& bytes)
{
    Read read;
    try {
        read.note = lists::readListFile(dir.write(name, bytes), read.list);
    } catch (const AppError& e) {
        read.error = e.text();
    }
    return read;
}

struct GoodCase {
    const char* what;
    QByteArray bytes;
    QStringList columns;
    // Counted from 0: for "name,email" it is 1.
    int addressColumn;
    Rows rows;
};

// The byte order mark stands in a literal of its own because the e of "email" is a hex digit and
// would be drawn into the escape \xBF. The r after \xBC or \xFC is none, so those names need no
// split.
const GoodCase kGoodCases[] = {
    {"CR LF rows",
     "email,name\r\na@x.org,Anna\r\nb@x.org,Ben\r\n",
     {"email", "name"},
     0,
     {{"a@x.org", "Anna"}, {"b@x.org", "Ben"}}},
    {"LF rows, no final line end",
     "name,email\na,a@x.org\nb,b@x.org",
     {"name", "email"},
     1,
     {{"a", "a@x.org"}, {"b", "b@x.org"}}},
    {"quoted cells with separators, quotes and line breaks",
     "email,note\r\na@x.org,\"one, two\"\r\nb@x.org,\"say \"\"hi\"\"\"\r\nc@x.org,\"two\r\nlines\"\r\n",
     {"email", "note"},
     0,
     {{"a@x.org", "one, two"}, {"b@x.org", "say \"hi\""}, {"c@x.org", "two\r\nlines"}}},
    {"every cell quoted",
     "\"email\",\"name\"\r\n\"a@x.org\",\"Anna\"\r\n",
     {"email", "name"},
     0,
     {{"a@x.org", "Anna"}}},
    {"empty cells, quoted or not", "email,a,b\r\nx@x.org,,\"\"\r\n", {"email", "a", "b"}, 0, {{"x@x.org", "", ""}}},
    {"semicolons from a spreadsheet",
     "Name;E-Mail;City\r\nAnna;a@x.org;Graz, Styria\r\n",
     {"Name", "E-Mail", "City"},
     1,
     {{"Anna", "a@x.org", "Graz, Styria"}}},
    {"tabs", "id\tMAIL\n1\ta@x.org\n", {"id", "MAIL"}, 1, {{"1", "a@x.org"}}},
    {"address column named Address with blanks around",
     "name, Address \nA,a@x.org\n",
     {"name", " Address "},
     1,
     {{"A", "a@x.org"}}},
    {"address column found by its cells",
     "name,contact,city\nAnna,a@x.org,Graz\nBen,,Linz\n",
     {"name", "contact", "city"},
     1,
     {{"Anna", "a@x.org", "Graz"}, {"Ben", "", "Linz"}}},
    {"a single column", "email\na@x.org\nb@x.org\n", {"email"}, 0, {{"a@x.org"}, {"b@x.org"}}},
    {"header only", "email,name\r\n", {"email", "name"}, 0, {}},
    {"byte order mark",
     "\xEF\xBB\xBF"
     "email,name\r\na@x.org,J\xC3\xBCrgen\r\n",
     {"email", "name"},
     0,
     {{"a@x.org", QString::fromUtf8("J\xC3\xBCrgen")}}},
    {"Latin-1",
     "email;name\r\na@x.org;J\xFCrgen\r\n",
     {"email", "name"},
     0,
     {{"a@x.org", QString::fromUtf8("J\xC3\xBCrgen")}}},
    {"mixed line ends",
     "email,n\r\na@x.org,1\nb@x.org,2\rc@x.org,3\r\n",
     {"email", "n"},
     0,
     {{"a@x.org", "1"}, {"b@x.org", "2"}, {"c@x.org", "3"}}},
    {"empty lines skipped", "\r\nemail,n\r\n\r\na@x.org,1\r\n\r\n", {"email", "n"}, 0, {{"a@x.org", "1"}}},
    {"a formula stays text",
     "email,total\r\na@x.org,=SUM(A1:A9)\r\nb@x.org,\"=HYPERLINK(\"\"x\"\")\"\r\n",
     {"email", "total"},
     0,
     {{"a@x.org", "=SUM(A1:A9)"}, {"b@x.org", "=HYPERLINK(\"x\")"}}},
};

class GoodCsv : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodCsv, ReadsTheRowsUnderTheHeader)
{
    const GoodCase& c = GetParam();
    TempFolder dir;
    const Read read = readFile(dir, "list.csv", c.bytes);
    ASSERT_EQ(read.error, QString()) << c.what;
    EXPECT_EQ(read.note, QString());
    EXPECT_EQ(read.list.columnNames(), c.columns);
    EXPECT_EQ(read.list.addressColumn(), c.addressColumn);
    EXPECT_EQ(rowsOf(read.list), c.rows);
    // Must stop the test on a mismatch, because the loop below indexes c.rows with the list's own
    // count.
    ASSERT_EQ(read.list.count(), c.rows.size());
    for (qsizetype i = 0; i < read.list.count(); ++i)
        EXPECT_EQ(read.list.text(i), c.rows[i][c.addressColumn]) << "text(i) is the address of row i";
    // The header-only case has no row 0 to ask for a cell.
    if (!c.rows.isEmpty()) {
        EXPECT_EQ(read.list.cell(0, int(c.columns.size())), QString()) << "past the row's end";
    }
}

// The generated test names carry only an index, so the messages add c.what to tell which case
// failed.
INSTANTIATE_TEST_SUITE_P(Cases, GoodCsv, testing::ValuesIn(kGoodCases));

// A file as a spreadsheet or a script writes it comes back byte for byte.
TEST(CsvSave, WritesTheFileBackInItsSeparatorQuotingLineEndsAndEncoding)
{
    // Each entry holds one property that a save could lose: the fourth, for example, has no final
    // line end, and none may be added. The second has quotes that its cells do not need, and they
    // must come back.
    const QByteArray files[] = {
        "email,note\r\na@x.org,\"one, two\"\r\nb@x.org,\"say \"\"hi\"\"\"\r\nc@x.org,\"two\r\nlines\"\r\n",
        "\"email\",\"name\"\r\n\"a@x.org\",\"Anna\"\r\n",
        "Name;E-Mail;City\nAnna;a@x.org;\"Graz; Styria\"\n",
        "id\tmail\n1\ta@x.org",
        "\xEF\xBB\xBF" // NOLINT(bugprone-suspicious-missing-comma): the byte order mark and the text are one file
        "email,name\r\na@x.org,J\xC3\xBCrgen\r\n",
        "email;name\r\na@x.org;J\xFCrgen\r\n",
        "email,total\r\na@x.org,=SUM(A1:A9)\r\n",
        "email\r\n",
        "\"e;mail\"\r\na@x.org\r\n",  // a name holding another separator keeps its quotes
        "email\r\n\"a;b@x.org\"\r\n", // so does a cell of one column: nothing else tells the separator
    };
    TempFolder dir;
    for (const QByteArray& file : files) {
        // Each round overwrites list.csv, while the save goes to saved.csv.
        const Read read = readFile(dir, "list.csv", file);
        ASSERT_EQ(read.error, QString()) << file.constData();
        EXPECT_EQ(savedBytes(dir, read.list), file);
    }
}

struct BadCase {
    const char* what;
    QByteArray bytes;
    // The folder's path is known only at run time, so FILE is replaced just before the comparison.
    QString error; // the message, FILE for the file's path
};

const BadCase kBadCases[] = {
    {"unclosed quote", "email,note\r\na@x.org,fine\r\nb@x.org,\"never\r\nclosed\r\nc@x.org,x\r\n",
     "Line 3 of FILE: the quoted cell that begins there has no closing quote"},
    {"unclosed quote after a quoted line break", "email,note\na@x.org,\"two\nlines\"\nb@x.org,\"open\n",
     "Line 4 of FILE: the quoted cell that begins there has no closing quote"},
    {"two equal names", "email,Name,name\r\n", "The header of FILE names the column \"name\" twice: email,Name,name"},
    {"an empty header cell", "email;;city\r\n", "Column 2 of the header of FILE has no name: email;;city"},
    {"a header naming no addresses", "name,city\nAnna,Graz\n",
     "No column of FILE holds the addresses: name it email, e-mail, mail or address. The header: name,city"},
    {"a NUL", "email,n\r\na@x.org,1\r\nb@x.org,\0\r\n"_qba, "Line 3 of FILE holds a NUL character"},
    {"nothing but empty lines", "\r\n\r\n", "FILE has no header row"},
};

class BadCsv : public testing::TestWithParam<BadCase> {};

TEST_P(BadCsv, IsRefusedWithAClearMessageAndTheListKept)
{
    const BadCase& c = GetParam();
    TempFolder dir;
    const QString path = dir.write("list.csv", c.bytes);
    TAddressList list;
    // An entry from before shows that a refused file neither clears the list nor adds to it.
    list.append("kept@x.org");
    try {
        lists::readListFile(path, list);
        // Reached only when nothing was thrown. ADD_FAILURE does not return, so the checks on the
        // kept entry still run.
        ADD_FAILURE() << c.what << ": read";
    } catch (const AppError& e) {
        // Replaces in a copy, since the parameter is const.
        EXPECT_EQ(e.text(), QString(c.error).replace("FILE", path)) << c.what;
    }
    EXPECT_EQ(list.count(), 1);
    EXPECT_EQ(list.text(0), "kept@x.org");
}

INSTANTIATE_TEST_SUITE_P(Cases, BadCsv, testing::ValuesIn(kBadCases));

TEST(CsvOddRows, RowsWithMoreOrFewerCellsAreLeftOutNamedAndCounted)
{
    TempFolder dir;
    QByteArray file = "email,name,city\r\na@x.org,Anna,Graz\r\nb@x.org,Ben\r\nc@x.org,Cid,Linz,extra\r\n"
                      "d@x.org,\"Dee\r\nDoe\",Wels\r\ne@x.org\r\n";
    const Read read = readFile(dir, "list.csv", file);
    ASSERT_EQ(read.error, QString());
    EXPECT_EQ(rowsOf(read.list), (Rows{{"a@x.org", "Anna", "Graz"}, {"d@x.org", "Dee\r\nDoe", "Wels"}}));
    EXPECT_EQ(read.note,
              "Left out 3 rows of " + dir.path("list.csv")
                  + " that do not have the header's 3 cells: line 3 (2 cells), line 4 (4 cells), "
                    "line 7 (1 cells)");

    // Past the first ten, the rows are counted but no longer named.
    file = "email,n\n";
    for (int i = 0; i < 12; ++i)
        file += "x@x.org\n";
    EXPECT_EQ(readFile(dir, "many.csv", file).note,
              "Left out 12 rows of " + dir.path("many.csv")
                  + " that do not have the header's 2 cells: line 2 (1 cells), line 3 (1 cells), line 4 (1 cells), "
                    "line 5 (1 cells), line 6 (1 cells), line 7 (1 cells), line 8 (1 cells), line 9 (1 cells), "
                    "line 10 (1 cells), line 11 (1 cells), …");
}

TEST(CsvLimits, AMegabyteCellIsReadAndWrittenWhole)
{
    TempFolder dir;
    // 1 << 20 is 1,048,576 bytes. The same text appears once quoted and once bare, and text(1)
    // shows that the row after the first big cell is still found.
    const QByteArray big(1 << 20, 'x');
    const QByteArray file = "email,note\r\na@x.org,\"" + big + "\"\r\nb@x.org," + big + "\r\n";
    const Read read = readFile(dir, "big.csv", file);
    ASSERT_EQ(read.error, QString());
    EXPECT_EQ(read.list.cellView(0, 1), big);
    EXPECT_EQ(read.list.cellView(1, 1), big);
    EXPECT_EQ(read.list.text(1), "b@x.org");
}

TEST(CsvLimits, AFileAboveTheListBoundIsRefusedUnread)
{
    TempFolder dir;
    QFile file(dir.path("huge.csv"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("email\r\n");
    // 300 MB against the bound of 256 MB. The size alone must lead to the refusal.
    ASSERT_TRUE(file.resize(qint64(300) << 20)); // sparse: nothing written
    file.close();
    TAddressList list;
    try {
        lists::readListFile(file.fileName(), list);
        ADD_FAILURE() << "read";
    } catch (const AppError& e) {
        EXPECT_EQ(e.text(), "Cannot open file " + file.fileName() + ": larger than 256 MB");
    }
}

TEST(ListFileKind, TellsAFileWithColumnsFromAnAddressFile)
{
    struct Case {
        const char* name;
        QByteArray firstBytes;
        bool columns;
    } const cases[] = {
        {"list.ema", "email,name\r\n", false},
        {"LIST.EMA", "a;b", false},
        {"list.csv", "a@x.org\r\n", true},
        {"list.CSV", "", true},
        {"list.tsv", "email\n", true},
        {"list.txt", "email,name\r\n", true},
        {"list", "email;name", true},
        {"list", "email\tname", true},
        {"list", "\"email\"\r\n", true},
        {"list", "\xEF\xBB\xBF\"email\"", true},
        {"list.txt", "a@x.org\r\nb,c\r\n", false},
        {"list", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(lists::hasColumns(c.name, c.firstBytes), c.columns) << c.name << " " << c.firstBytes.constData();
}

TEST(ListFileKind, AnAddressFileStaysAListWithoutColumnsByteForByte)
{
    TempFolder dir;
    // Three lines, the last of them empty, and three entries. The comma in the second line must
    // not turn the file into a table.
    const QByteArray file = "b@x.org\r\na@x.org,c@x.org\r\n\r\n";
    const Read read = readFile(dir, "list.ema", file);
    ASSERT_EQ(read.error, QString());
    EXPECT_TRUE(read.list.columnNames().isEmpty());
    EXPECT_EQ(read.list.addressColumn(), -1);
    EXPECT_EQ(read.list.count(), 3);
    EXPECT_EQ(read.list.cell(0, 0), QString());
    EXPECT_EQ(savedBytes(dir, read.list, "saved.ema"), file);
}

class CsvRows : public testing::Test {
protected:
    void SetUp() override
    {
        const Read read = readFile(m_dir, "list.csv",
                                   "name,email,id\r\nCid,c@x.org,3\r\nAnna,a@x.org,1\r\nBen,b@x.org,2\r\n"
                                   "Anna again,a@x.org,4\r\n");
        ASSERT_EQ(read.error, QString());
        list = read.list;
    }
    TempFolder m_dir;
    TAddressList list;
};

TEST_F(CsvRows, SortAndDuplicatesMoveWholeRowsByTheirAddress)
{
    // Rows with the same address keep their order from the file: id 1 stays before id 4.
    sortAddresses(list);
    EXPECT_EQ(rowsOf(list),
              (Rows{{"Anna", "a@x.org", "1"},
                    {"Anna again", "a@x.org", "4"},
                    {"Ben", "b@x.org", "2"},
                    {"Cid", "c@x.org", "3"}}));
    // Of equal addresses the first row stays, so id 4 goes and id 1 remains.
    removeDuplicates(list);
    EXPECT_EQ(rowsOf(list), (Rows{{"Anna", "a@x.org", "1"}, {"Ben", "b@x.org", "2"}, {"Cid", "c@x.org", "3"}}));
    EXPECT_EQ(savedBytes(m_dir, list), "name,email,id\r\nAnna,a@x.org,1\r\nBen,b@x.org,2\r\nCid,c@x.org,3\r\n");
}

TEST_F(CsvRows, TheSuppressionTakesOutTheRowsOfItsAddresses)
{
    // The result counts rows, not addresses: one suppressed address takes out two rows. The
    // remaining rows keep their order.
    EXPECT_EQ(removeSuppressed(list, Suppression(QStringList{"a@x.org"})), 2);
    EXPECT_EQ(rowsOf(list), (Rows{{"Cid", "c@x.org", "3"}, {"Ben", "b@x.org", "2"}}));
}

TEST_F(CsvRows, AnAppendedAddressIsARowWithOnlyItsAddress)
{
    // The text goes into the address column, here column 1, and the row is filled up with empty
    // cells to the header's three.
    list.append("new@x.org");
    EXPECT_EQ(rowsOf(list).last(), (QStringList{"", "new@x.org", ""}));
    EXPECT_EQ(list.text(list.count() - 1), "new@x.org");
}

} // namespace
