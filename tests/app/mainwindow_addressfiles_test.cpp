/*
 * Drives the loading and saving of address lists through the main window. Most tests write a file
 * into the run's folder, load it with the helper load(), and then compare the list, the lines of
 * the display area and the prompts with what the file should give; save() writes the list out
 * again for a comparison of bytes. The prompts add up over a run, so a test that checks them after
 * each of several steps clears them in between.
 */
#include "app/controls.h"
#include "app/displayarea.h"
#include "app/formnames.h"
#include "app/mainwindow.h"
#include "app/recentfiles.h"
#include "platform/fileio.h"
#include "platform/inifile.h"
#include "tests/app/mailerrun.h"

#include <QFile>
#include <QSignalSpy>
#include <QTextDocument>
#include <QToolButton>
#include <gtest/gtest.h>

using Kind = ScriptedPrompts::Kind;
using Lines = QList<QByteArray>;

namespace {

// Loads a file with the Load button, the dialog cancelled.
void load(MailerRun& run, const QString& path)
{
    // With no file queued in the prompts the dialog counts as cancelled, and the path in the edit
    // is the one loaded. A queued file would take its place.
    formControl<DoubleClickEdit>(run.form(), "addressFileEdit")->setText(path);
    formControl<QToolButton>(run.form(), "loadAddressesButton")->click();
}

// Saving asks for no file name: it takes the path from the edit, so the path set by an earlier
// load() is overwritten here.
void save(MailerRun& run, const QString& path)
{
    formControl<DoubleClickEdit>(run.form(), "addressFileEdit")->setText(path);
    formControl<QToolButton>(run.form(), "saveAddressesButton")->click();
}

} // namespace

TEST(AddressFiles, LoadSplitsAtEveryLineEndAndSaveWritesCrLf)
{
    // Long enough to show that no line is cut at a buffer's end: 100,016 characters with the
    // domain.
    const QByteArray longLine = QByteArray(100000, 'a') + "@example.invalid";
    // The texts with a NUL give their length, 18 and 9 bytes, because a plain literal would end at
    // the first NUL. In the first of them "junk" is dropped, and the line that holds only a NUL
    // becomes an empty entry.
    const struct {
        const char* name;
        QByteArray text;
        Lines entries;
    } cases[] = {
        {"empty", "", {}},
        {"CR LF with a blank line and blanks kept", "a@x\r\n\r\n b@y \r\n", {"a@x", "", " b@y "}},
        {"LF only", "a@x\nb@y\n", {"a@x", "b@y"}},
        {"CR only", "a@x\rb@y\r", {"a@x", "b@y"}},
        {"last line without line end", "a@x\r\nb@y", {"a@x", "b@y"}},
        {"NUL ends an entry", QByteArray("a@x\0junk\r\n\0\r\nb@y\r\n", 18), {"a@x", "", "b@y"}},
        {"a NUL as the last byte", QByteArray("a@x\r\nb@y\0", 9), {"a@x", "b@y"}},
        {"a 100,000-character line", longLine + "\r\nb@y\r\n", {longLine, "b@y"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a run of its own, so neither the list nor the display holds anything from
        // the case before.
        MailerRun run;
        run.start();
        load(run, run.dir.write("in.ema", c.text));
        EXPECT_EQ(entriesOf(run.form().addresses()), c.entries);
        QStringList display{"Loading from file"};
        for (const QByteArray& e : c.entries)
            display.append(QString::fromLatin1(e));
        display.append(QString::number(c.entries.size()) + " EMails loaded");
        EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")->lines(), display);
        // Saving an empty list brings up a warning instead of a file, which a later test covers.
        if (c.entries.isEmpty())
            continue;
        save(run, run.dir.path("out.ema"));
        EXPECT_EQ(run.dir.read("out.ema"), fileio::joinLines(c.entries));
        // mid() skips what the load had shown; a save adds its lines below and does not clear
        // them.
        EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")->lines().mid(display.size()),
                  (QStringList{"Saving to file", QString::number(c.entries.size()) + " EMails saved"}));
        EXPECT_EQ(run.prompts.allTexts(), QStringList{});
    }
}

TEST(AddressFiles, ACrLfFileIsCopiedByteForByte)
{
    MailerRun run;
    run.start();
    // CR LF is what a save writes, so only a file that has it throughout can come back unchanged.
    // The tab, the trailing blank and the blank line must survive too.
    const QByteArray text = "one@example.invalid\r\n\r\n\ttwo@example.invalid \r\n";
    load(run, run.dir.write("in.ema", text));
    save(run, run.dir.path("copy.ema"));
    EXPECT_EQ(run.dir.read("copy.ema"), text);
}

TEST(AddressFiles, AListWithColumnsLoadsItsAddressesAndSavesBackAsItWas)
{
    MailerRun run;
    run.start();
    // The quoted cell contains the separator, so the row has three cells only if the quotes are
    // respected. "=1+1" must pass through as plain text.
    const QByteArray text = "Name;E-Mail;Note\r\nAnna;a@x.org;\"one; two\"\r\nBen;b@x.org;=1+1\r\n";
    load(run, run.dir.write("people.csv", text));
    const TAddressList& list = run.form().addresses();
    EXPECT_EQ(list.columnNames(), (QStringList{"Name", "E-Mail", "Note"}));
    // Row 0 is the first row after the header. The cell is given without its quotes, yet the saved
    // copy has them again.
    EXPECT_EQ(list.cell(0, 2), "one; two");
    EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")->lines(),
              (QStringList{"Loading from file", "a@x.org", "b@x.org", "2 EMails loaded"}));
    save(run, run.dir.path("copy.csv"));
    EXPECT_EQ(run.dir.read("copy.csv"), text);
    EXPECT_EQ(run.prompts.allTexts(), QStringList{});
}

TEST(AddressFiles, ABadListWithColumnsIsToldAndRowsLeftOutAreNamed)
{
    MailerRun run;
    run.start();
    const QString unclosed = run.dir.write("unclosed.csv", "email,name\na@x.org,\"Anna\n");
    load(run, unclosed);
    EXPECT_EQ(run.form().addresses().count(), 0);
    EXPECT_EQ(run.prompts.texts(Kind::Error),
              QStringList{"Line 2 of " + unclosed + ": the quoted cell that begins there has no closing quote"});

    run.prompts.clear();
    const QString odd = run.dir.write("odd.csv", "email,name\na@x.org,Anna\nb@x.org\n");
    load(run, odd);
    EXPECT_EQ(entriesOf(run.form().addresses()), Lines{"a@x.org"});
    EXPECT_EQ(run.prompts.allTexts(),
              QStringList{"Left out 1 rows of " + odd + " that do not have the header's 2 cells: line 3 (1 cells)"});
}

TEST(AddressFiles, TheCommandLineAndRecentFilesOpenAListWithColumns)
{
    MailerRun run;
    run.start();
    // The name ends in .csv but the cells are separated by tabs, so the separator must come from
    // the text and not from the extension.
    const QString path = run.dir.write("people.csv", "email\ta\nx@y.org\t1\n");
    run.form().openFile(path);
    EXPECT_EQ(entriesOf(run.form().addresses()), Lines{"x@y.org"});
    EXPECT_EQ(formControl<DoubleClickEdit>(run.form(), "addressFileEdit")->text(), path);
}

TEST(AddressFiles, TheDisplayKeepsOnlyTheLinesSinceItLastHeldMoreThan200)
{
    MailerRun run;
    run.start();
    Lines addresses;
    for (int i = 1; i <= 500; ++i)
        addresses.append("user" + QByteArray::number(i) + "@example.invalid");
    load(run, run.dir.write("500.ema", fileio::joinLines(addresses)));
    EXPECT_EQ(run.form().addresses().count(), 500);
    const QStringList lines = formControl<DisplayArea>(run.form(), "displayArea")->lines();
    ASSERT_EQ(lines.size(), 100);
    EXPECT_EQ(lines.first(), "user402@example.invalid");
    EXPECT_EQ(lines[98], "user500@example.invalid");
    EXPECT_EQ(lines.last(), "500 EMails loaded");
}

// The user waits for the count line: it reaches the widget as the command
// ends, with the addresses and the clearing of what the area showed before,
// in one edit of the document.
TEST(AddressFiles, TheLoadReachesTheDisplayAsItEndsInOneEdit)
{
    MailerRun run;
    run.start();
    formControl<DisplayArea>(run.form(), "displayArea")->appendLines({QStringLiteral("an earlier line")});
    // Brings the earlier line into the widget now, so that its edit is over before the spy starts
    // to count.
    formControl<DisplayArea>(run.form(), "displayArea")->showNow();
    Lines addresses;
    for (int i = 1; i <= 300; ++i)
        addresses.append("user" + QByteArray::number(i) + "@example.invalid");
    const QString path = run.dir.write("300.ema", fileio::joinLines(addresses));
    // Three hundred addresses exceed the 200 lines that the display holds, so the single edit must
    // also cover the clearing in between.
    const QSignalSpy changes(formControl<DisplayArea>(run.form(), "displayArea")->document(),
                             &QTextDocument::contentsChange);
    load(run, path);
    EXPECT_EQ(changes.size(), 1);
    // lines() is what the area holds and toPlainText() what the widget shows; they agree only if
    // nothing is still waiting.
    EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")->toPlainText().split(QLatin1Char('\n')),
              formControl<DisplayArea>(run.form(), "displayArea")->lines());
    EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")->lines().constLast(), "300 EMails loaded");
}

TEST(AddressFiles, AFileThatCannotBeReadLeavesTheListEmpty)
{
    MailerRun run;
    run.start();
    // A list is loaded first, so a count of 0 below means that the failed load dropped it.
    load(run, run.dir.write("good.ema", "a@x\r\n"));
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {run.dir.path("missing.ema"), "Cannot open file " + run.dir.path("missing.ema")},
        {run.dir.path(), "Cannot open file " + run.dir.path() + ": not a regular file"},
    };
    for (const auto& [path, error] : cases) {
        run.prompts.clear();
        load(run, path);
        EXPECT_EQ(run.form().addresses().count(), 0);
        EXPECT_EQ(run.prompts.texts(Kind::Error), QStringList{error});
        // Only the heading is left: the Load button starts the display afresh, and no count
        // follows a failure.
        EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")->lines(), QStringList{"Loading from file"});
    }
}

TEST(AddressFiles, TheDialogPreparesAndRecordsTheChosenFile)
{
    MailerRun run;
    run.start();
    const QString chosen = run.dir.write("Chosen.ema", "a@x\r\n");
    // The file need not exist. Its folder is what the dialog is expected to start in.
    formControl<DoubleClickEdit>(run.form(), "addressFileEdit")->setText(run.dir.path("old.ema"));
    run.prompts.files = {chosen};
    formControl<QToolButton>(run.form(), "loadAddressesButton")->click();
    ASSERT_EQ(run.prompts.asked.size(), 1);
    const FileDialogOptions& o = run.prompts.asked[0].options;
    EXPECT_EQ(o.title, "Skyvane Mailer - Open address file");
    EXPECT_EQ(o.filter,
              "Skyvane Email Address files (*.ema)|*.ema|Lists with columns (*.csv, *.tsv)|*.CSV;*.TSV"
              "|Lists (*.ema *.csv *.txt)|*.ema;*.csv;*.txt|All files (*)|*");
    EXPECT_EQ(o.defaultExt, ".ema");
    EXPECT_EQ(o.initialDir, run.dir.path() + "/");
    EXPECT_TRUE(o.mustExist);
    EXPECT_EQ(formControl<DoubleClickEdit>(run.form(), "addressFileEdit")->text(), chosen);
    EXPECT_EQ(run.form().addresses().count(), 1);
    // The newest file has the key "1"; when another is chosen below, this one moves to "2".
    EXPECT_EQ(IniFile(recentfiles::filePath()).readString("Oldies", "1", ""), chosen.toUtf8());

    // Choosing a list file only changes the edit and the recent files.
    run.prompts.clear();
    const QString other = run.dir.write("other.ema", "b@x\r\nc@x\r\n");
    // The empty second name cancels the second dialog.
    run.prompts.files = {other, QString()};
    formControl<DoubleClickEdit>(run.form(), "addressFileEdit")->doubleClicked();
    formControl<DoubleClickEdit>(run.form(), "addressFileEdit")->doubleClicked(); // cancelled: nothing changes
    EXPECT_EQ(run.prompts.asked[0].options.title, "Skyvane Mailer - Open email list file");
    EXPECT_EQ(formControl<DoubleClickEdit>(run.form(), "addressFileEdit")->text(), other);
    // The other file has two addresses, so a count of 1 shows that choosing it did not load it.
    EXPECT_EQ(run.form().addresses().count(), 1);
    EXPECT_EQ(IniFile(recentfiles::filePath()).readString("Oldies", "1", ""), other.toUtf8());
    EXPECT_EQ(IniFile(recentfiles::filePath()).readString("Oldies", "2", ""), chosen.toUtf8());
}

TEST(AddressFiles, LoadAddressFileWarnsAboutEveryDisplayLineThatIsNoAddress)
{
    MailerRun run;
    run.start();
    formControl<DoubleClickEdit>(run.form(), "addressFileEdit")->setText("/kept.ema");
    // A line that belongs to no file. It is warned about all the same, because the check reads the
    // display and not the list.
    formControl<DisplayArea>(run.form(), "displayArea")->appendLine("left over");
    // "abcdef" with six characters is warned about and "abcde" with five is not, so very short
    // lines are passed over.
    run.form().loadAddressFile(run.dir.write("in.ema", "abcdef\r\nabcde\r\nok@x.invalid\r\n"));
    EXPECT_EQ(run.prompts.texts(Kind::Message),
              (QStringList{"Warning: left over is not a valid email address.",
                           "Warning: abcdef is not a valid email address."}));
    // A warning does not remove anything: all three lines are in the list.
    EXPECT_EQ(run.form().addresses().count(), 3);
    // Loading this way leaves the edit alone and records no recent file, unlike a choice in the
    // dialog.
    EXPECT_EQ(formControl<DoubleClickEdit>(run.form(), "addressFileEdit")->text(), "/kept.ema");
    EXPECT_FALSE(QFile::exists(recentfiles::filePath()));
}

TEST(AddressFiles, SaveRefusesPathsThatAreNotFullAndEmptyLists)
{
    MailerRun run;
    run.start();
    const QString refused =
        "Path or file name not vaild.\rPlease enter the full path and file name to the right of the Save button.";
    // The folder's name supplies the dot that the file's own name lacks.
    QDir(run.dir.path()).mkdir("my.dir");
    const struct {
        QString path;
        bool accepted;
    } cases[] = {
        {"lists/a.ema", false},
        {run.dir.path("noextension"), false},
        {run.dir.path("my.dir/list"), true}, // a dot anywhere will do
    };
    load(run, run.dir.write("in.ema", "a@x\r\n"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        run.prompts.clear();
        // Clears the lines of the load and of the case before, so that the count below is of this
        // save alone.
        formControl<DisplayArea>(run.form(), "displayArea")->clearLines();
        save(run, c.path);
        EXPECT_EQ(run.prompts.allTexts(), c.accepted ? QStringList{} : QStringList{refused});
        // An accepted save shows its heading and its count; a refused one stops before it shows
        // anything.
        EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")->lines().size(), c.accepted ? 2 : 0);
    }
    EXPECT_EQ(run.dir.read("my.dir/list"), "a@x\r\n");

    load(run, run.dir.write("empty.ema", ""));
    run.prompts.clear();
    save(run, run.dir.path("my.dir/list"));
    EXPECT_EQ(run.prompts.texts(Kind::Warning), QStringList{"List is empty"});
    // The empty list is noticed only after the heading, but before the file is touched: the
    // earlier contents are still there.
    EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")->lines().last(), "Saving to file");
    EXPECT_EQ(run.dir.read("my.dir/list"), "a@x\r\n");
}

TEST(AddressFiles, AFailedSaveKeepsTheListAndTheOldFileWhole)
{
    MailerRun run;
    run.start();
    Lines many;
    // Each line takes at least 26 bytes, so the file needs over 500,000, far beyond the 65,536
    // allowed below.
    for (int i = 0; i < 20000; ++i)
        many.append("someone" + QByteArray::number(i) + "@example.invalid");
    load(run, run.dir.write("in.ema", fileio::joinLines(many)));
    const QString old = run.dir.write("old.ema", "old@x\r\n");
    // A plain file where the path needs a folder, so that nothing can be created below it.
    run.dir.write("plain", "x");
    const QString belowAFile = run.dir.path("plain/list.ema");

    save(run, belowAFile);
    {
        // A write that falls short: files may grow to 64 KB only.
        testsupport::FileSizeLimit limit(64 * 1024);
        // This save can start and then fails part way, whereas the one before could not even
        // create its file. The block ends the limit's life before the checks.
        save(run, old);
    }

    EXPECT_EQ(run.prompts.texts(Kind::Error), (QStringList{"Cannot create file " + belowAFile, "Stream write error"}));
    EXPECT_EQ(run.dir.read("old.ema"), "old@x\r\n");
    EXPECT_EQ(run.form().addresses().count(), 20000);
    EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")->lines().last(), "Saving to file");
    EXPECT_EQ(QDir(run.dir.path()).entryList({"old.ema*"}), QStringList{"old.ema"}); // no temporary file left
}

TEST(AddressFiles, EachFileIsShownInItsEncodingAndSavedBackByteForByte)
{
    const QByteArray utf8 = testsupport::manyScriptsUtf8();
    // An entry ends at a NUL, so the bytes that are no text hold none.
    const QByteArray noText = fileio::joinLines(fileio::splitLines(testsupport::notUtf8Bytes().replace('\0', "")));
    // Bytes that are not valid UTF-8 make the whole file Latin-1, even if only the very last byte
    // is at fault. Plain ASCII is valid UTF-8 and counts as such.
    const struct {
        const char* name;
        QByteArray file;
        QString firstShown;
        textcodec::TextEncoding encoding;
    } cases[] = {
        {"Latin-1", "J\xf6rg@x.example\r\n\xe9@y.example\r\n", QString::fromLatin1("J\xf6rg@x.example"),
         textcodec::TextEncoding::Latin1},
        {"Latin-1 in the last byte only", "a@x.example\r\nJ\xf6", "a@x.example", textcodec::TextEncoding::Latin1},
        {"UTF-8 of several scripts", utf8 + "@x.example\r\nb@y.example\r\n", QString::fromUtf8(utf8) + "@x.example",
         textcodec::TextEncoding::Utf8},
        {"ASCII", "a@x.example\r\n", "a@x.example", textcodec::TextEncoding::Utf8},
        {"bytes that are no text", noText, QString(), textcodec::TextEncoding::Latin1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailerRun run;
        run.start();
        load(run, run.dir.write("in.ema", c.file));
        const Lines entries = entriesOf(run.form().addresses());
        EXPECT_EQ(run.form().addresses().encoding(), c.encoding);
        QStringList expected{"Loading from file"};
        // The expected lines are the list's own decoded texts; firstShown then checks that
        // decoding against a fixed string.
        for (qsizetype i = 0; i < entries.size(); ++i)
            expected.append(run.form().addresses().text(i));
        expected.append(QString::number(entries.size()) + " EMails loaded");
        EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")->lines(), expected);
        // The case of bytes that are no text has no fixed string to compare with, and its empty
        // firstShown skips the check.
        if (!c.firstShown.isEmpty()) {
            EXPECT_EQ(expected[1], c.firstShown);
        }
        save(run, run.dir.path("out.ema"));
        // The save ends the last line.
        EXPECT_EQ(run.dir.read("out.ema"), c.file.endsWith("\r\n") ? c.file : c.file + "\r\n");
    }
}

TEST(AddressFiles, AFifoOrAHugeFileIsRefusedAtOnceAndTheListStaysEmpty)
{
    MailerRun run;
    run.start();
    // Opening a pipe to read normally waits for a writer, and none will come here, so the refusal
    // must come before such an open.
    const QString fifo = testsupport::makeFifo(run.dir, QStringLiteral("pipe.ema"));
    ASSERT_FALSE(fifo.isEmpty());
    const QString sparse = run.dir.write("huge.ema", "");
    // Gives the file a size of 2,147,483,648 bytes without writing them. The shift needs qint64,
    // since 2 << 30 does not fit in a 32-bit int.
    ASSERT_TRUE(QFile::resize(sparse, qint64(2) << 30));
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {fifo, "Cannot open file " + fifo + ": not a regular file"},
        {"/dev/zero", "Cannot open file /dev/zero: not a regular file"},
        {sparse, "Cannot open file " + sparse + ": larger than 256 MB"},
    };
    for (const auto& [path, error] : cases) {
        // Fills the list again before each case, so that every refusal has something to empty.
        load(run, run.dir.write("good.ema", "a@x\r\n"));
        run.prompts.clear();
        load(run, path);
        EXPECT_EQ(run.form().addresses().count(), 0);
        EXPECT_EQ(run.prompts.texts(Kind::Error), QStringList{error});
    }
}
