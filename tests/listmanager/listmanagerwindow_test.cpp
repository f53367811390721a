/*
 * Drives the list manager window through its buttons and find box and checks what a user would
 * notice: the entries, the count label, the prompts and the bytes of the saved files. Answers for
 * dialogs and questions are queued in the scripted prompts before the click that asks for them,
 * since a click runs its command to the end. The prompts pile up over a test, so prompts.clear()
 * comes before the steps whose questions are counted. An edited list makes the next Open List ask
 * first, which is why several tests queue a No before they open another file.
 */
#include "lists/listlines.h"
#include "platform/application.h"
#include "platform/fileio.h"
#include "tests/listmanager/listmanagerfixture.h"
#include "tests/support/testsupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <gtest/gtest.h>

using Kind = ScriptedPrompts::Kind;

namespace {

// Adds to the fixture the short ways to read the labels and the selection, and an open() that
// takes entries instead of bytes.
class ListManager : public ListManagerFixture {
protected:
    QListWidget* logList() { return formControl<QListWidget>(form, "m_logList"); }
    void selectRow(int row) { table()->setCurrentIndex(table()->model()->index(row, 0)); }
    QString count() { return formControl<QLabel>(form, "m_countLabel")->text(); }
    QString caption(std::string_view button) { return formControl<QToolButton>(form, button)->text(); }
    // An empty string stands for no selection, which lets the find test write "nothing found" as
    // an ordinary expected text.
    QString selected()
    {
        const QModelIndexList cells = table()->selectionModel()->selectedIndexes();
        return cells.isEmpty() ? QString() : cells.constFirst().data().toString();
    }

    using ListManagerFixture::open;
    // Turns the entries into the text of a file and opens that as list.ema, so the list goes
    // through the real reader. The using line above is needed because this overload would
    // otherwise hide the fixture's open().
    void open(const QStringList& entries) { open(lists::fileOfLines(entries).toUtf8()); }
    void add(const QString& text)
    {
        edit()->setText(text);
        click("m_addButton");
    }
};

TEST_F(ListManager, StartsAsAHiddenWindowWithItsCaptions)
{
    EXPECT_TRUE(form.isWindow());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "Emal List Manager");
    EXPECT_EQ(edit()->text(), "Type in start of email address to find...");
    // The label has no number until a command refreshes it. Later tests set it back to this bare
    // text to tell a refresh from none.
    EXPECT_EQ(count(), "Count");
    // Asked relative to the form, because isVisible() is false for every child of a hidden window
    // and would prove nothing.
    EXPECT_FALSE(logList()->isVisibleTo(&form));
    EXPECT_EQ(table()->selectionMode(), QAbstractItemView::SingleSelection);
}

// Every button shows a picture with its caption, like the others.
TEST_F(ListManager, EveryButtonHasItsPicture)
{
    const QList<QToolButton*> buttons = form.findChildren<QToolButton*>();
    // Guards the loop below, which would pass without a single check if no buttons were found.
    ASSERT_GE(buttons.size(), 11);
    for (const QToolButton* b : buttons) {
        if (b->objectName().startsWith(QLatin1String("qt_")))
            continue; // a toolbar's own extension button
        SCOPED_TRACE(b->objectName().toStdString());
        EXPECT_FALSE(b->icon().isNull());
    }
}

TEST_F(ListManager, FindAsYouTypeSearchesFromTheSecondEntryAndWraps)
{
    open(QStringList{"bob@x.org", "carl@z.org", "Bob@y.org", "ann@w.org"});
    const struct {
        const char* typed;
        const char* selected;
    } cases[] = {
        {"bob", "Bob@y.org"}, // the first entry only when no later one matches
        {"BO", "Bob@y.org"},  // letter case aside
        {"ca", "carl@z.org"}, {"ann@", "ann@w.org"}, {"bob@x", "bob@x.org"}, // wraps round to the first entry
        {"xyz", ""},                                                         // nothing begins with it: no selection
    };
    // Each text is searched anew and not onward from the last hit: "bob" selects index 2, and "BO"
    // selects index 2 again instead of going round to index 0. "bob@x" matches index 0 only, so
    // the search has to wrap to reach it.
    for (const auto& c : cases) {
        edit()->setText(QLatin1String(c.typed));
        EXPECT_EQ(selected(), QLatin1String(c.selected)) << c.typed;
    }
}

TEST_F(ListManager, AddTrimsAndRefusesWithAMessageOrSilently)
{
    const QString blank = "Your address contains a blank character";
    // The rules run in a fixed order after the trim: a missing "@", a missing ".", then an "@" or
    // "." at the start, then a blank inside. So "a b" is told about its "@" and not its blank, and
    // ".bob@example" is refused without a word because its dot satisfies the second rule.
    const struct {
        QString text;
        QString message; // empty for none
        QString added;   // empty when nothing is added
    } cases[] = {
        {"Type in start of email address to find...", "Your addres is missing the @ character", ""},
        {"bob.example.org", "Your addres is missing the @ character", ""},
        {"bob@example", "Your addres is missing the . character", ""},
        {"@example.org", "", ""},
        {".bob@example", "", ""},
        {"  @example.org ", "", ""}, // trimmed, it begins with "@"
        {"bob@example.org", "", "bob@example.org"},
        {"bob.smith@org", "", "bob.smith@org"},       // the order of "." and "@" does not matter
        {"bob@example.org", "", "bob@example.org"},   // the same entry again
        {"  sp@example.org  ", "", "sp@example.org"}, // blanks around go
        {"\tsp@example.org\n", "", "sp@example.org"},
        {"a b@example.org", blank, ""}, // a blank inside is refused
        {" a\tb@example.org ", blank, ""},
        {QString::fromUtf8("a\xc2\xa0"
                           "b@example.org"),
         blank, ""},                                           // a no-break space too
        {"a b", "Your addres is missing the @ character", ""}, // the first rules come first
    };
    // Grows with the cases, as the one window is kept through the loop. Each round thus also
    // checks that a refused text left the earlier entries alone.
    QStringList expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        prompts.clear();
        // Taken before the command, to show that a message leaves the label as it was. In the
        // first round that is the bare "Count"; the first silent refusal turns it into "Count: 0".
        const QString countBefore = count();
        add(c.text);
        if (!c.added.isEmpty())
            expected << c.added;
        EXPECT_EQ(prompts.allTexts(), c.message.isEmpty() ? QStringList{} : QStringList{c.message});
        EXPECT_EQ(form.entries(), expected);
        // A message stops the command before the count; a silent refusal
        // still refreshes it.
        EXPECT_EQ(count(), c.message.isEmpty() ? "Count: " + QString::number(expected.size()) : countBefore);
    }
}

TEST_F(ListManager, SortIsForGoodAndLaterEntriesTakeTheirPlaces)
{
    open(QStringList{"delta@d.org", "alpha@a.org", "Charlie@c.org"});
    add("echo@e.org");
    // Before the sort a new entry goes to the end.
    EXPECT_EQ(form.entries(), (QStringList{"delta@d.org", "alpha@a.org", "Charlie@c.org", "echo@e.org"}));
    click("m_sortButton");
    // Letter case is left aside: Charlie stands between alpha and delta, where a comparison by
    // character code would put the capital first.
    EXPECT_EQ(form.entries(), (QStringList{"alpha@a.org", "Charlie@c.org", "delta@d.org", "echo@e.org"}));
    add("Bravo@b.org");
    // After the sort, Bravo goes to index 1 instead of the end.
    EXPECT_EQ(form.entries(),
              (QStringList{"alpha@a.org", "Bravo@b.org", "Charlie@c.org", "delta@d.org", "echo@e.org"}));
    prompts.choices = {Prompts::Answer::No}; // the edited list is not kept
    open(QStringList{"zulu@z.org", "Mike@m.org", "kilo@k.org"});
    // The sorted mode outlives the list it was set on: the next file, written as zulu, Mike, kilo,
    // shows in order as soon as it is opened.
    EXPECT_EQ(form.entries(), (QStringList{"kilo@k.org", "Mike@m.org", "zulu@z.org"}));
    EXPECT_EQ(prompts.allTexts(), QStringList{"Save changes to " + dir.path("list.ema") + "?"});
}

// Dupes compares without regard to letter case, keeps the spelling that comes first in the list
// and leaves the rest sorted.
TEST_F(ListManager, DupesKeepsTheFirstSpellingAndSorts)
{
    const struct {
        QStringList entries;
        QStringList after;
        const char* message; // "" for none
    } cases[] = {
        {{"Ann@x.org", "ann@x.org", "bob@y.org"}, {"Ann@x.org", "bob@y.org"}, "Removed 1 duplicates"},
        {{"c@x.org", "B@x.org", "a@x.org", "b@x.org", "C@X.ORG"},
         {"a@x.org", "B@x.org", "c@x.org"},
         "Removed 2 duplicates"},
        {{"c@x.org", "b@x.org", "a@x.org"}, {"a@x.org", "b@x.org", "c@x.org"}, "Removed 0 duplicates"},
        {{"a@x.org", "a@x.org"}, {"a@x.org", "a@x.org"}, ""}, // fewer than three: nothing
    };
    for (const auto& c : cases) {
        prompts.choices = {Prompts::Answer::No}; // the last case's result is not kept
        open(c.entries);
        // Opening may have asked about the result of the case before; that question is dropped
        // here so that only the messages of Dupes are compared.
        prompts.clear();
        click("m_dupesButton");
        EXPECT_EQ(form.entries(), c.after) << c.message;
        EXPECT_EQ(prompts.allTexts(), *c.message ? QStringList{c.message} : QStringList{});
        EXPECT_EQ(count(), "Count: " + QString::number(c.after.size()));
        // Dupes sorts once and does not switch on the sorted mode that the Sort button sets.
        EXPECT_FALSE(form.sortedMode());
    }
}

// Each check that an entry fails gives a box of its own with the same text, so the number of boxes
// tells how many checks hit.
TEST_F(ListManager, TestShowsEveryCheckThatHits)
{
    // Records are numbered from 0, so the second entry of a list is Rec 1.
    const auto warning = [](int rec, const QString& entry) {
        return "Warning: Rec " + QString::number(rec) + " -> " + entry + " is not a valid email address.";
    };
    const struct {
        QStringList entries;
        QStringList boxes;
    } cases[] = {
        {{"ab"}, {warning(0, "ab"), warning(0, "ab"), warning(0, "ab")}},
        {{"ok@x.org", "x@yz", "a.b"}, {warning(1, "x@yz"), warning(2, "a.b"), warning(2, "a.b")}},
        {{"ok@x.org"}, {"No problems found in list."}},
        {{" c@d.org", "a b@x.org", "ok@x.org", "e@f.org\t"},
         {warning(0, " c@d.org"), warning(1, "a b@x.org"), warning(3, "e@f.org\t")}}, // blanks anywhere
        {{"a b"}, {warning(0, "a b"), warning(0, "a b"), warning(0, "a b"), warning(0, "a b")}},
        {{}, {}},
    };
    // "x@yz" fails one check, "ab" three, and "a b" one more than that for its blank. Entries with
    // blanks around them get this far because opening a file keeps them, where Add would trim
    // them. An empty list gives no box at all, not even the one that finds no problems.
    for (const auto& c : cases) {
        open(c.entries);
        prompts.clear();
        click("m_testButton");
        EXPECT_EQ(prompts.texts(Kind::Message), c.boxes);
        // Test only reports; the entries it warns about stay in the list.
        EXPECT_EQ(form.entries(), c.entries);
    }
}

TEST_F(ListManager, DeleteAsksAndRemovesTheSelectedEntryAndNeedsOne)
{
    click("m_deleteButton"); // empty list: not even the question
    EXPECT_TRUE(prompts.asked.isEmpty());

    open(QStringList{"a@x.org", "b@x.org", "c@x.org"});
    selectRow(1);
    // The answers are used up in order, one for each question: the first click gets No, the second
    // Yes.
    prompts.answers = {false, true, true};
    click("m_deleteButton");
    EXPECT_EQ(form.entries().size(), 3);
    click("m_deleteButton");
    EXPECT_EQ(form.entries(), (QStringList{"a@x.org", "c@x.org"}));
    EXPECT_EQ(count(), "Count: 2");
    EXPECT_EQ(prompts.texts(Kind::Question), QStringList(2, "Delete the selected address?"));

    // Without a selection Delete does nothing at all.
    prompts.clear();
    // clearSelection() leaves the view's current index alone, so Delete has to go by the selection
    // and not by the current cell.
    table()->clearSelection();
    click("m_deleteButton");
    EXPECT_EQ(form.entries(), (QStringList{"a@x.org", "c@x.org"}));
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST_F(ListManager, ViewLogShowsTheLogAndTheSecondClickHidesIt)
{
    open(QStringList{"a@x.org"});
    // The log's name comes from the executable's path, which the fixture has set into the test's
    // own folder; no real log is read.
    const QString log = Application::derivedFileName("log");
    EXPECT_EQ(log, dir.path("skyvane-mailer.log"));

    // No log yet: the error names it, the count is refreshed, nothing is shown.
    formControl<QLabel>(form, "m_countLabel")->setText("Count");
    prompts.answers = {true};
    click("m_viewLogButton");
    EXPECT_EQ(prompts.texts(Kind::Error), QStringList{"Cannot open file " + log});
    // The label was set to the bare "Count" above, so only a refresh can have written the number.
    EXPECT_EQ(count(), "Count: 1");
    EXPECT_EQ(caption("m_viewLogButton"), "View Log");

    dir.write("skyvane-mailer.log", "12:00 ---- Start ----\r\n12:01 Stop\r\n");
    prompts.clear();
    // The same button is clicked twice: No leaves the log hidden, Yes shows it.
    prompts.answers = {false, true};
    click("m_viewLogButton");
    EXPECT_FALSE(logList()->isVisibleTo(&form));
    click("m_viewLogButton");
    EXPECT_TRUE(logList()->isVisibleTo(&form));
    // Two lines give two items; the line end after the last one adds no empty third.
    EXPECT_EQ(logList()->count(), 2);
    EXPECT_EQ(logList()->item(1)->text(), "12:01 Stop");
    EXPECT_EQ(caption("m_viewLogButton"), "Close");

    // With the log open the button closes it and asks nothing, which is why the list of questions
    // below holds two and not three.
    click("m_viewLogButton");
    EXPECT_FALSE(logList()->isVisibleTo(&form));
    EXPECT_EQ(caption("m_viewLogButton"), "View Log");
    EXPECT_EQ(prompts.texts(Kind::Question), QStringList(2, "View Log File?"));
}

TEST_F(ListManager, OpenAndSaveGiveTheMainWindowsLoaderTheSameEntries)
{
    // Every kind of line end, a blank line, blanks kept, a Latin-1 letter,
    // no line end at the end.
    const QByteArray original = "a@b.org\r\n\r\n c@d.org \rE\xe9@f.org\ng@h.org";
    open(original);
    EXPECT_EQ(form.entries(), (QStringList{"a@b.org", "", " c@d.org ", QString::fromLatin1("E\xe9@f.org"), "g@h.org"}));
    EXPECT_EQ(count(), "Count: 5");

    prompts.files << dir.path("copy.ema");
    click("m_saveListButton");
    const ScriptedPrompts::Asked& save = prompts.asked.last();
    // A fatal check: the options read below mean something only if the last prompt was the save
    // dialog.
    ASSERT_EQ(save.kind, Kind::SaveFile);
    // The dialog offers the file the list came from, in its own folder.
    EXPECT_EQ(save.options.fileName, dir.path("list.ema"));
    EXPECT_EQ(save.options.title, "Skyvane Mailer - Save address file");
    EXPECT_EQ(save.options.filter,
              "Skyvane Email Message files (*.ema)|*.ema|Lists with columns (*.csv, *.tsv)|*.CSV;*.TSV|Lists (*.ema "
              "*.csv *.txt)|*.ema;*.csv;*.txt|"
              "All files (*)|*");
    EXPECT_EQ(save.options.defaultExt, ".ema");
    EXPECT_EQ(save.options.initialDir, dir.path());
    EXPECT_FALSE(save.options.mustExist);

    const QByteArray saved = dir.read("copy.ema");
    // Each line end is written as CR LF and the last entry gets one too, while the Latin-1 letter
    // stays the single byte it was.
    EXPECT_EQ(saved, "a@b.org\r\n\r\n c@d.org \r\nE\xe9@f.org\r\ng@h.org\r\n");
    // The bytes differ from the original, but split into lines they give the same entries, which
    // is what matters to a reader of the file.
    EXPECT_EQ(fileio::splitLines(saved), fileio::splitLines(original));

    // A file in the layout the main window writes comes back byte for byte.
    open(saved, "copy.ema");
    prompts.files << dir.path("again.ema");
    click("m_saveListButton");
    EXPECT_EQ(dir.read("again.ema"), saved);
}

TEST_F(ListManager, OpenReadsUpToTheFirstNulAndPreparesItsDialog)
{
    // The length is given because a plain char pointer would end the array at the NUL, and nothing
    // after it would reach the file.
    open(QByteArray("a@b.org\r\nx\0y\r\nz@q.org\r\n", 22));
    EXPECT_EQ(form.entries(), (QStringList{"a@b.org", "x"}));
    const ScriptedPrompts::Asked& dialog = prompts.asked.last();
    EXPECT_EQ(dialog.options.title, "Skyvane Mailer - Open address file");
    EXPECT_EQ(dialog.options.filter,
              "Skyvane Email Address files (*.ema)|*.ema|Lists with columns (*.csv, *.tsv)|*.CSV;*.TSV|Lists (*.ema "
              "*.csv *.txt)|*.ema;*.csv;*.txt|"
              "All files (*)|*");
    EXPECT_EQ(dialog.options.defaultExt, ".ema");
    EXPECT_EQ(dialog.options.initialDir, dir.path());
    // Unlike Save List, Open List offers no name, and it takes only a file that exists.
    EXPECT_TRUE(dialog.options.fileName.isEmpty());
    EXPECT_TRUE(dialog.options.mustExist);
}

TEST_F(ListManager, FileErrorsLeaveTheListAsItWas)
{
    open(QStringList{"a@x.org", "b@x.org"});
    formControl<QLabel>(form, "m_countLabel")->setText("Count");

    // The path is queued by hand, since open() would write the file first.
    prompts.files << dir.path("missing.ema");
    click("m_openListButton");
    EXPECT_EQ(form.entries(), (QStringList{"a@x.org", "b@x.org"}));
    // A refresh would have turned the label into "Count: 2"; the failed open ends the command
    // before that.
    EXPECT_EQ(count(), "Count"); // not updated

    // A path below an ordinary file cannot be created whatever rights the tests run with, so the
    // save fails on any machine in the same way.
    const QString plainFile = dir.write("plain.txt", "x");
    prompts.files << plainFile + "/list.ema";
    click("m_saveListButton");
    EXPECT_EQ(
        prompts.texts(Kind::Error),
        (QStringList{"Cannot open file " + dir.path("missing.ema"), "Cannot create file " + plainFile + "/list.ema"}));
    EXPECT_EQ(form.entries(), (QStringList{"a@x.org", "b@x.org"}));
}

TEST_F(ListManager, CancelledOpenUpdatesTheCountAndForgetsTheName)
{
    open(QStringList{"a@x.org"});
    formControl<QLabel>(form, "m_countLabel")->setText("Count");
    // No file is queued here, and the scripted dialog then answers as if cancelled.
    click("m_openListButton"); // cancelled
    EXPECT_EQ(count(), "Count: 1");
    EXPECT_EQ(form.entries(), QStringList{"a@x.org"});
    click("m_saveListButton"); // cancelled too
    EXPECT_EQ(prompts.asked.last().kind, Kind::SaveFile);
    // The cancelled Open List has dropped the name list.ema, though the entries are still those of
    // that file, so the save dialog has no name to offer.
    EXPECT_TRUE(prompts.asked.last().options.fileName.isEmpty());

    // Save List on an empty list asks nothing.
    ListManagerWindow empty;
    prompts.clear();
    // The command is called on the second window itself, because click() reaches only the controls
    // of the fixture's form.
    empty.onSaveList();
    EXPECT_TRUE(prompts.asked.isEmpty());
}

TEST_F(ListManager, CloseHidesAndKeepsTheContents)
{
    open(QStringList{"a@x.org"});
    form.show();
    click("m_closeButton");
    EXPECT_FALSE(form.isVisible());
    form.show();
    // Closing only hides the window, so the same entries are there when it is shown again.
    EXPECT_EQ(form.entries(), QStringList{"a@x.org"});
}

TEST_F(ListManager, ClosingOrOpeningOverUnsavedChangesAsksFirst)
{
    using Answer = Prompts::Answer;
    // Each round starts from these bytes, and list.ema still holding them afterwards means that
    // nothing was saved.
    const QByteArray original = "a@x.org\r\nb@x.org\r\n";
    const QString path = dir.path("list.ema");
    const QString question = "Save changes to " + path + "?";
    const QString other = dir.write("other.ema", "o@x.org\r\n");
    const struct {
        const char* name;
        bool byFrame; // the frame's close box, else the Close button
        Answer answer;
        QString saveAs; // the save dialog's answer on Yes; empty: cancelled
        bool closed;
        QByteArray fileAfter; // list.ema afterwards
    } closing[] = {
        {"cancel", false, Answer::Cancel, "", false, original},
        {"no", true, Answer::No, "", true, original},
        {"yes", false, Answer::Yes, path, true, "a@x.org\r\nb@x.org\r\nc@x.org\r\n"},
        {"yes, then a cancelled save", true, Answer::Yes, "", false, original},
    };
    // The Close button and the frame's close box must ask the same question. Only a Yes with a
    // completed save, or a No, closes the window; a Yes whose save dialog is cancelled counts as
    // not closing.
    for (const auto& c : closing) {
        SCOPED_TRACE(c.name);
        // open() writes list.ema anew before reading it, which undoes the save of the round
        // before.
        open(original);
        add("c@x.org");
        form.show();
        prompts.clear();
        prompts.choices = {c.answer};
        // A path is queued only where the save dialog will come up. One left over would be the
        // first that the next Open List takes, ahead of the path it was meant to get.
        if (c.answer == Answer::Yes)
            prompts.files << c.saveAs;
        if (c.byFrame)
            form.close();
        else
            click("m_closeButton");
        EXPECT_EQ(prompts.texts(Kind::YesNoCancel), QStringList{question});
        EXPECT_EQ(form.isVisible(), !c.closed);
        // None of the answers touches the entries, not even No, which only skips the saving.
        EXPECT_EQ(form.entries(), (QStringList{"a@x.org", "b@x.org", "c@x.org"}));
        EXPECT_EQ(dir.read("list.ema"), c.fileAfter);
        // A saved list closes without a question; one closed with No keeps
        // its changes, and the question comes again.
        prompts.clear();
        form.show();
        click("m_closeButton");
        // Only the "yes" round has changed the file, so it expects no second question; the other
        // three expect one.
        EXPECT_EQ(prompts.texts(Kind::YesNoCancel).size(), c.fileAfter == original ? 1 : 0);
        // The next open() would otherwise find the edited list and have no answer waiting. After
        // the last round this No serves the open(original) below the loop.
        if (form.hasUnsavedChanges())
            prompts.choices = {Answer::No}; // for the next Open List
    }

    // Open List over an edited list: Cancel keeps it and shows no dialog,
    // No opens the other file.
    open(original);
    prompts.clear();
    // The entries already stand in order, so the open that follows must not ask.
    click("m_sortButton"); // sorting a sorted list changes nothing
    open(original);
    EXPECT_TRUE(prompts.texts(Kind::YesNoCancel).isEmpty());
    selectRow(0);
    prompts.answers = {true};
    click("m_deleteButton");
    prompts.clear();
    // Two choices but one path: the click answered Cancel gets no file dialog, so the path is
    // still there for the click answered No.
    prompts.choices = {Answer::Cancel, Answer::No};
    prompts.files << other;
    click("m_openListButton");
    EXPECT_EQ(form.entries(), QStringList{"b@x.org"});
    EXPECT_EQ(prompts.asked.size(), 1); // the question only
    click("m_openListButton");
    EXPECT_EQ(form.entries(), QStringList{"o@x.org"});
    // Both questions name list.ema, the file the list came from, and not the one about to be
    // opened.
    EXPECT_EQ(prompts.texts(Kind::YesNoCancel), QStringList(2, question));

    // A list that never came from a file is Untitled; deleting what was
    // added brings it back to no changes.
    ListManagerWindow fresh;
    QLineEdit* freshEdit = formControl<QLineEdit>(fresh, "m_findEdit");
    freshEdit->setText("n@x.org");
    fresh.onAddEntry();
    prompts.clear();
    fresh.show();
    // No choice is queued for this close, and the window stays open with its changes.
    fresh.close();
    EXPECT_EQ(prompts.texts(Kind::YesNoCancel), QStringList{"Save changes to Untitled?"});
    EXPECT_TRUE(fresh.isVisible());
    EXPECT_TRUE(fresh.hasUnsavedChanges());
}

TEST_F(ListManager, EveryControlHasAnAccessibleName)
{
    EXPECT_EQ(testsupport::controlsWithoutAccessibleName(form), QStringList{});
}

} // namespace

TEST_F(ListManager, UnicodeAndLatin1FilesAreSavedInTheEncodingTheyCameIn)
{
    // The text in many scripts has no line end of its own and runs into the first address, so this
    // file makes two entries.
    const QByteArray utf8 = testsupport::manyScriptsUtf8() + "@x.example\r\nb@y.example\r\n";
    // The byte F6 followed by "r" is not valid UTF-8, which is how the file can be told to be
    // Latin-1.
    const QByteArray latin = "J\xf6rg@x.example\r\n";
    for (const QByteArray& file : {utf8, latin}) {
        open(file);
        EXPECT_EQ(form.entries().size(), file == utf8 ? 2 : 1);
        prompts.files << dir.path("copy.ema");
        click("m_saveListButton");
        // Each file comes back byte for byte in its own encoding, the second written over the
        // first under the same name.
        EXPECT_EQ(dir.read("copy.ema"), file);
    }
    // The Latin-1 list is the one open after the loop, and the euro sign does not fit its
    // encoding.
    add(QString::fromUtf8("\xe2\x82\xac@z.example"));
    prompts.files << dir.path("copy.ema");
    click("m_saveListButton");
    // The file changes to UTF-8 as a whole: the old entry's letter goes from the one byte F6 to
    // the two bytes C3 B6, so that the file never mixes encodings.
    EXPECT_EQ(dir.read("copy.ema"), "J\xc3\xb6rg@x.example\r\n\xe2\x82\xac@z.example\r\n");
}

// Opening a pipe for reading waits until somebody writes to it, so the kind of file has to be
// checked before that. Otherwise the window, and this test with it, would hang.
TEST_F(ListManager, AFifoIsRefusedAtOnce)
{
    const QString fifo = testsupport::makeFifo(dir, QStringLiteral("pipe.ema"));
    ASSERT_FALSE(fifo.isEmpty());
    // Queued directly, as open() would try to write its bytes into the pipe first.
    prompts.files << fifo;
    click("m_openListButton");
    EXPECT_EQ(prompts.texts(Kind::Error), QStringList{"Cannot open file " + fifo + ": not a regular file"});
}

namespace {

// From Report: the addresses of a send report with the outcomes checked in
// the button's menu become a new list, which Save List asks a name for.
TEST_F(ListManager, FromReportMakesANewListOfTheChosenOutcomes)
{
    const QString report = dir.write("run.csv",
                                     "address,outcome,code,reply,time,status\r\n"
                                     "ann@x.example,sent,250,ok,t,\r\n"
                                     "bob@x.example,refused,550,no,t,5.1.1\r\n"
                                     "cy@x.example,deferred,450,later,t,4.2.1\r\n"
                                     "dan@x.example,skipped,,unsubscribed,t,\r\n");
    prompts.files << report;
    click("m_fromReportButton");
    // With the menu untouched, the refused and the deferred address are taken and the sent and the
    // skipped one are not, which gives the 2 of 4 in the message.
    EXPECT_EQ(form.entries(), (QStringList{"bob@x.example", "cy@x.example"}));
    EXPECT_EQ(prompts.texts(Kind::Message), QStringList{"2 of 4 addresses of the report (failed, deferred, unknown)"});
    // The new list is in no file yet, so it counts as unsaved from the start.
    EXPECT_TRUE(form.hasUnsavedChanges());

    // Sent only, from the menu; the unsaved list is not kept (No).
    auto* button = formControl<QToolButton>(form, "m_fromReportButton");
    // Sets each action and not just the one wanted, since the outcomes checked at the start would
    // otherwise still be chosen too.
    for (QAction* action : button->menu()->actions())
        action->setChecked(action->text() == QLatin1String("sent"));
    prompts.clear();
    // The list made by the first click is still unsaved, so the second asks about it before it
    // goes on to the report.
    prompts.choices = {Prompts::Answer::No};
    prompts.files << report;
    click("m_fromReportButton");
    EXPECT_EQ(form.entries(), QStringList{"ann@x.example"});

    // None checked: nothing to choose from, the list stays.
    for (QAction* action : button->menu()->actions())
        action->setChecked(false);
    prompts.clear();
    // The list is unsaved here as well, yet no question about it comes: the empty choice is
    // noticed before anything else is asked.
    click("m_fromReportButton");
    EXPECT_EQ(form.entries(), QStringList{"ann@x.example"});
    EXPECT_EQ(prompts.asked.size(), 1); // the message, no dialog
}

} // namespace
