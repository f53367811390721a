/*
 * Drives a real composer window and its replace dialog through their own fields and buttons, then
 * checks text, selection, title, files and prompts. The fixture builds a fresh window for each
 * test, and its helpers place the caret, fill the dialog and press the buttons. Questions and file
 * dialogs go to scripted prompts, which hand out the answers a test has queued and record what was
 * asked. So answers must be queued before the click that needs them, and the record cleared before
 * prompts are counted afresh.
 */
#include "app/formnames.h"
#include "composer/composerwindow.h"
#include "composer/markdownpreview.h"
#include "platform/application.h"
#include "tests/support/testsupport.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <gtest/gtest.h>
#include <string_view>

using testsupport::ScopedPrompts;
using testsupport::TempFolder;
using Kind = ScriptedPrompts::Kind;

namespace {

// start is the lower end of the selection, whichever end the caret is on. With nothing selected it
// is the caret itself and text is empty, so {19, ""} checks where the caret stands.
struct Selection {
    qsizetype start;
    QString text;
    bool operator==(const Selection&) const = default;
};

// GoogleTest prints a failed comparison through this operator. It finds it by the argument's type,
// so it has to stay in the same namespace as Selection.
std::ostream& operator<<(std::ostream& out, const Selection& s)
{
    return out << s.start << " \"" << s.text.toStdString() << '"';
}

// Base of the tests here. The members are built before the constructor's body runs, so the form
// already exists when the executable path is set.
class Composer : public ::testing::Test {
protected:
    Composer() { Application::setExecutablePath(dir.path("skyvane-mailer")); }
    // The path is static state that outlives the fixture, so it is reset and the next test doesn't
    // start with this one's folder.
    ~Composer() override { Application::setExecutablePath(QString()); }

    ReplaceDialog& dialog() { return *form.replaceDialog(); }
    QPlainTextEdit& editor() { return *form.editor(); }

    // Replacing the whole text this way also drops the undo history and doesn't count as an
    // unsaved change. Tests that need an edited message insert text instead.
    void setText(const QString& text, int caret = 0)
    {
        editor().setPlainText(text);
        QTextCursor cursor = editor().textCursor();
        cursor.setPosition(caret);
        editor().setTextCursor(cursor);
    }
    // The anchor goes to start and the caret to start + length, as if the user had dragged
    // forwards.
    void select(int start, int length)
    {
        QTextCursor cursor = editor().textCursor();
        cursor.setPosition(start);
        cursor.setPosition(start + length, QTextCursor::KeepAnchor);
        editor().setTextCursor(cursor);
    }
    // Only fills in the dialog; the search starts with press(). All four fields are set each time,
    // so no option lingers from an earlier search in the same test.
    void search(const QString& find, const QString& replacement = QString(), bool wholeWord = false,
                bool matchCase = false)
    {
        formControl<QLineEdit>(dialog(), "m_findEdit")->setText(find);
        formControl<QLineEdit>(dialog(), "m_replaceEdit")->setText(replacement);
        formControl<QCheckBox>(dialog(), "m_wholeWordBox")->setChecked(wholeWord);
        formControl<QCheckBox>(dialog(), "m_matchCaseBox")->setChecked(matchCase);
    }
    // press() looks in the dialog and click() in the composer window. Both have an
    // m_replaceButton: the dialog's replaces text, the window's opens the dialog.
    void press(std::string_view button) { formControl<QPushButton>(dialog(), button)->click(); }
    void click(std::string_view button) { formControl<QToolButton>(form, button)->click(); }

    QString text() { return editor().toPlainText(); }
    Selection selection()
    {
        const QTextCursor cursor = editor().textCursor();
        // Qt puts U+2029 instead of a newline into selectedText(), so a selection over several
        // lines would not equal a string with '\n'.
        return {cursor.selectionStart(), cursor.selectedText()};
    }
    QStringList messages() { return prompts.texts(Kind::Message); }

    // Members are destroyed in reverse order, so the form goes first, while the prompts and the
    // folder still exist.
    TempFolder dir;
    ScopedPrompts prompts;
    ComposerWindow form;
};

TEST_F(Composer, StartsWithTheFileLayoutInstructions)
{
    EXPECT_TRUE(form.isWindow());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.windowTitle(), "Message Composer");
    const QStringList lines = text().split('\n');
    // An assertion, because the indexes below reach 13 and would run past a shorter list. The
    // fourteenth entry is the empty string after the final newline.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[0], "THE FIRST LINE WILL BE THE SUBJECT");
    EXPECT_EQ(lines[2], " Type in a message you want to send by ");
    EXPECT_EQ(lines[3], "Email to everyone on your list, then click the ");
    EXPECT_EQ(lines[6], " To edit an Email message, click the Open ");
    EXPECT_EQ(lines[10], " You can make and use as many message");
    EXPECT_EQ(lines[12], "send Emails to your list.");
    EXPECT_EQ(lines[13], "");
    EXPECT_EQ(editor().lineWrapMode(), QPlainTextEdit::WidgetWidth);
}

// The matches are at 0, 8 and 16. The caret at 1 is already past the start of the first, so the
// search begins with the one at 8.
TEST_F(Composer, FindNextSelectsOneOccurrenceAfterAnother)
{
    setText("one two one two one", 1);
    search("ONE");
    press("m_findNextButton");
    EXPECT_EQ(selection(), (Selection{8, "one"}));
    press("m_findNextButton");
    EXPECT_EQ(selection(), (Selection{16, "one"}));
    EXPECT_TRUE(messages().isEmpty());
    press("m_findNextButton"); // no wrap-around
    // Without Match case the message quotes the find text in lower case, although "ONE" was typed.
    EXPECT_EQ(messages(), QStringList{"\"one\" cannot be found"});
    // The failed search drops the selection and leaves the caret at 19, the end of the last match.
    EXPECT_EQ(selection(), (Selection{19, ""}));
}

// Replace changes text only when the selection is a match, and then selects the next one. The
// matches are at 2, 9 and 16: the first press selects 2, the second replaces it and moves on to 9.
TEST_F(Composer, ReplaceOnlySelectsWithoutACurrentMatch)
{
    setText("a cat, a cat, a cat");
    search("cat", "Dog"); // without Match case the replacement goes in lower case
    press("m_replaceButton");
    EXPECT_EQ(text(), "a cat, a cat, a cat");
    EXPECT_EQ(selection(), (Selection{2, "cat"}));
    press("m_replaceButton");
    EXPECT_EQ(text(), "a dog, a cat, a cat");
    EXPECT_EQ(selection(), (Selection{9, "cat"}));

    // The text isn't set again: the match at 9, selected by the last press, is the one replaced
    // here, now with the capital of "Dog" kept.
    search("cat", "Dog", false, true);
    press("m_replaceButton");
    EXPECT_EQ(text(), "a dog, a Dog, a cat");
    EXPECT_EQ(selection(), (Selection{16, "cat"}));
    EXPECT_TRUE(messages().isEmpty());
}

// Replace All covers the text from its start, wherever the caret is, and leaves the caret after
// the last replacement. With " " to "_" the last space is at 5, so the caret ends at 6. With "x"
// to "xx" four letters become eight, which with three spaces puts it at 11. An empty replacement
// leaves the text alone, though x occurs in it.
TEST_F(Composer, ReplaceAllReplacesTheWholeTextWhereverTheCaretIsAndCounts)
{
    const struct {
        const char* find;
        const char* replacement;
        int selectionStart, selectionLength; // the selection when Replace All is pressed
        const char* after;
        Selection last;
        const char* message;
    } cases[] = {
        {"x", "y", 0, 0, "y y y y", {7, ""}, "Replaced 4 occurrences."},
        {"x", "y", 3, 0, "y y y y", {7, ""}, "Replaced 4 occurrences."},       // from the middle
        {"x", "y", 7, 0, "y y y y", {7, ""}, "Replaced 4 occurrences."},       // from the end
        {"x", "y", 2, 1, "y y y y", {7, ""}, "Replaced 4 occurrences."},       // a selected match
        {"x", "xx", 4, 0, "xx xx xx xx", {11, ""}, "Replaced 4 occurrences."}, // each search starts after the insert
        {" ", "_", 5, 2, "x_x_x_x", {6, ""}, "Replaced 3 occurrences."},
        {"x x x x", "z", 1, 0, "z", {1, ""}, "Replaced 1 occurrences."},
        // Nothing replaced: the box of old, the selection as it was.
        {"x", "", 3, 0, "x x x x", {3, ""}, "\"x\" cannot be found"},
        {"z", "y", 0, 3, "x x x x", {0, "x x"}, "\"z\" cannot be found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.find) + " -> " + c.replacement + " from " + std::to_string(c.selectionStart));
        // Each case starts from the same text, and the prompts are cleared so that the message
        // compared below is this case's own.
        setText("x x x x");
        select(c.selectionStart, c.selectionLength);
        prompts.clear();
        search(c.find, c.replacement);
        press("m_replaceAllButton");
        EXPECT_EQ(text(), c.after);
        EXPECT_EQ(selection(), c.last);
        EXPECT_EQ(messages(), QStringList{c.message});
    }
}

// Each of the 500 lines has two whole words to replace, "cat," and "(cat)", which makes 1000. The
// "cat" inside cats and concat stays, which makes another 1000.
TEST_F(Composer, ReplaceAllOverAThousandWholeWordsIsOneStepToUndo)
{
    QString original;
    for (int line = 0; line < 500; ++line)
        original += QStringLiteral("The cat, then (cat) again; cats and concat stay %1.\n").arg(line);
    setText(original, int(original.size() / 2));
    search("Cat", "dog", true);
    press("m_replaceAllButton");
    EXPECT_EQ(messages(), QStringList{"Replaced 1000 occurrences."});
    EXPECT_EQ(text().count("(dog)"), 500);
    EXPECT_EQ(text().count("cat"), 1000); // in cats and concat
    // A single undo has to bring back the whole text, so the thousand replacements must form one
    // edit block.
    editor().undo();
    EXPECT_EQ(text(), original);
    editor().redo();
    EXPECT_EQ(text().count("dog"), 1000);
}

// A match counts as a whole word when the characters on both sides are not word characters, or the
// text ends there. The character before the caret is looked at too: in "foobar bar" with the caret
// at 3, the "bar" right after it is still refused and the one at 7 is found.
TEST_F(Composer, WholeWordsAreBoundedByAllButLettersDigitsAndTheUnderscore)
{
    const struct {
        // Some literals are split before "bar" because b and a are hex digits and would otherwise
        // be read as part of the escape.
        QString text;
        int caret;
        // Counted in UTF-16 units, as Qt's positions are. A letter outside the BMP takes two, so
        // after it, "bar" and a space, the second "bar" is at 6.
        int found; // -1: not found
    } cases[] = {
        {"foobar bar", 3, 7},   // not inside foobar, also from right before its b
        {"bar foo", 0, 0},      // start of the text
        {"foo bar", 0, 4},      // end of the text
        {"foo\nbar baz", 0, 4}, // start of a line
        {"foo bar\nbaz", 0, 4}, // end of a line
        {"bars bar", 0, 5},
        {"foo\tbar", 0, 4},  // tab
        {"bar, barb", 0, 0}, // punctuation
        {"(bar)", 0, 1},     // brackets
        {"[bar] {x}", 0, 1},
        {"x,bar,y", 0, 2},  // commas
        {"\"bar\".", 0, 1}, // quotes and a full stop
        {"a-bar-b", 0, 2},
        {"1bar bar2 bar", 0, 10}, // digits are word characters
        {"_bar bar_ bar", 0, 10}, // and so is the underscore
        {QString::fromUtf8("\xc3\xa9"
                           "bar bar\xc3\xb1 bar"),
         0, 10}, // letters beyond ASCII
        {QString::fromUtf8("\xd0\x96"
                           "bar bar"),
         0, 5},                                       // Cyrillic
        {QString::fromUtf8("bar\xcc\x81 bar"), 0, 5}, // a combining accent belongs to the word
        {QString::fromUtf8("\xf0\x9d\x90\x80"
                           "bar bar"),
         0, 6},                                               // a letter outside the BMP, before
        {QString::fromUtf8("bar\xf0\x9d\x90\x80 bar"), 0, 6}, // and after
        {QString::fromUtf8("\xc2\xa0"
                           "bar\xe2\x80\x94"),
         0, 1}, // no-break space, dash
        {"barbar", 0, -1},
    };
    for (const auto& c : cases) {
        setText(c.text, c.caret);
        prompts.clear();
        search("bar", QString(), true);
        press("m_findNextButton");
        if (c.found < 0)
            EXPECT_EQ(messages(), QStringList{"\"bar\" cannot be found"}) << c.text.toStdString();
        else
            EXPECT_EQ(selection(), (Selection{c.found, "bar"})) << c.text.toStdString();
    }

    // The caret at 12 is inside "(cat)", yet all six whole words are replaced, the two before it
    // included.
    setText("cat! cat. (cat) cat,cat\ncat concat cats", 12);
    prompts.clear();
    search("cat", "dog", true);
    press("m_replaceAllButton");
    EXPECT_EQ(text(), "dog! dog. (dog) dog,dog\ndog concat cats");
    EXPECT_EQ(messages(), QStringList{"Replaced 6 occurrences."});

    // The character before an occurrence may be the end of a replacement.
    setText("   ");
    // The first space becomes x. The second now has that x, a word character, before it and is
    // skipped. The third has a space before it and is replaced, which gives "x x".
    search(" ", "x", true);
    press("m_replaceAllButton");
    EXPECT_EQ(text(), "x x");
}

// With Match case only the "Offer" at 0 fits, so the second press finds nothing and leaves the
// caret at 5. Without it, and from caret 1, the matches are at 6 and 12, and the third press ends
// at 17.
TEST_F(Composer, MatchCaseDecidesTheSearch)
{
    setText("Offer offer OFFER");
    search("Offer", QString(), false, true);
    press("m_findNextButton");
    press("m_findNextButton");
    EXPECT_EQ(selection(), (Selection{5, ""})); // stepped over the match, then nothing more
    EXPECT_EQ(messages(), QStringList{"\"Offer\" cannot be found"});

    setText("Offer offer OFFER", 1);
    prompts.clear();
    search("OFFER");
    press("m_findNextButton");
    press("m_findNextButton");
    press("m_findNextButton");
    EXPECT_EQ(selection(), (Selection{17, ""}));
    EXPECT_EQ(messages(), QStringList{"\"offer\" cannot be found"});
}

TEST_F(Composer, FindsALongFindTextAnywhereInALongText)
{
    const QString needle = "Forty characters of find text, exactly!!";
    ASSERT_EQ(needle.size(), 40);
    QString text;
    QList<int> where;
    for (int i = 0; i < 3000; ++i) {
        if (i % 1000 == 0 || i == 2999) {
            where << int(text.size());
            text += needle + ' ';
        }
        text += QString("line %1 of filler text, Forty characters of\n").arg(i);
    }
    setText(text);
    search(needle.toUpper());
    for (int at : where) {
        press("m_findNextButton");
        // The selection has the needle's own capitals, since it is taken from the text and not
        // from the upper-case find field.
        EXPECT_EQ(selection(), (Selection{at, needle}));
    }
    press("m_findNextButton");
    EXPECT_EQ(messages(), QStringList{'"' + needle.toLower() + "\" cannot be found"});
}

TEST_F(Composer, AnEmptyFindTextDoesNothing)
{
    setText("abc", 1);
    search("", "x");
    for (const char* button : {"m_findNextButton", "m_replaceButton", "m_replaceAllButton"})
        press(button);
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(selection(), (Selection{1, ""}));
    // Looks at prompts of every kind, so not even a "cannot be found" message may appear.
    EXPECT_TRUE(prompts.asked.isEmpty());
}

// Cancel only hides the dialog. The find text, the replacement and both options are still there
// when it is opened again.
TEST_F(Composer, TheDialogIsModelessAndKeepsItsState)
{
    form.show();
    click("m_replaceButton");
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_FALSE(dialog().isModal());
    search("find me", "instead", true, true);
    press("m_cancelButton");
    EXPECT_FALSE(dialog().isVisible());
    click("m_replaceButton");
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(dialog().findText(), "find me");
    EXPECT_EQ(dialog().replaceText(), "instead");
    EXPECT_TRUE(dialog().wholeWord());
    EXPECT_TRUE(dialog().matchCase());
}

// The file must come back byte for byte, with its Latin-1 letters, tab, trailing space and
// no-break space. Qt's toPlainText() turns a no-break space into an ordinary one, so text saved
// from that would fail here.
TEST_F(Composer, OpenAndSaveWriteTheSameLinesBack)
{
    const QByteArray message = "Subject \xe9t\xe9\r\n\r\nBody\xa0line\tone \r\nlast\r\n";
    const QString path = dir.write("offer.ems", message);
    // Used up in order, one path for each file dialog: the first answers Open, the second Save.
    prompts.files << path << dir.path("copy.ems");
    click("m_openButton");
    EXPECT_EQ(form.windowTitle(), path);
    // Four lines and the empty block after the last line end.
    EXPECT_EQ(editor().blockCount(), 5);
    click("m_saveButton");
    EXPECT_EQ(dir.read("copy.ems"), message);
    // Saving under another name doesn't change the title, which still shows the file that was
    // opened.
    EXPECT_EQ(form.windowTitle(), path);

    const ScriptedPrompts::Asked& open = prompts.asked[0];
    EXPECT_EQ(open.options.title, "Mail Composer - Open mail message file");
    EXPECT_EQ(open.options.filter,
              "Skyvane Email Message files (*.ems)|*.ems|Messages (*.ems *.txt)|*.ems;*.txt|All files (*)|*");
    EXPECT_EQ(open.options.defaultExt, ".ems");
    EXPECT_EQ(open.options.initialDir, dir.path());
    EXPECT_TRUE(open.options.mustExist);
    const ScriptedPrompts::Asked& save = prompts.asked[1];
    EXPECT_EQ(save.options.title, "Mail Composer - Save mail message file");
    EXPECT_EQ(save.options.fileName, path);
    EXPECT_FALSE(save.options.mustExist);

    // The next Open proposes the file chosen last; cancelling changes nothing.
    click("m_openButton");
    // The proposal is the opened file, not copy.ems, which was written since. No path is queued
    // for this dialog, so it counts as cancelled.
    EXPECT_EQ(prompts.asked.last().options.fileName, path);
    EXPECT_EQ(editor().blockCount(), 5);
}

// CR LF, a lone LF and a lone CR each count as one line end: "\r\n\n\r" is three and is saved as
// three CR LF. A last line without an end doesn't gain one, and an empty file stays empty.
TEST_F(Composer, EveryLineEndReadsAsOneAndIsWrittenAsCrLf)
{
    const struct {
        QByteArray file;
        QByteArray saved;
    } cases[] = {
        {"subject\nbody\n", "subject\r\nbody\r\n"},
        {"subject\rbody", "subject\r\nbody"},
        {"subject\r\n\n\r", "subject\r\n\r\n\r\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        prompts.files << dir.write("in.ems", c.file) << dir.path("out.ems");
        click("m_openButton");
        click("m_saveButton");
        EXPECT_EQ(dir.read("out.ems"), c.saved) << c.file.toStdString();
    }
}

// A failed Open has already emptied the editor and put the title back, while a failed Save leaves
// the text alone.
TEST_F(Composer, FileErrorsAreReportedWithTheFileName)
{
    setText("kept");
    prompts.files << dir.path("missing.ems");
    click("m_openButton");
    EXPECT_EQ(text(), ""); // emptied before the load
    EXPECT_EQ(form.windowTitle(), "Message Composer");

    setText("kept");
    const QString plainFile = dir.write("plain.txt", "x");
    // A regular file stands where the path needs a folder, so creating the file fails whatever
    // rights the user has.
    prompts.files << plainFile + "/offer.ems";
    click("m_saveButton");
    EXPECT_EQ(text(), "kept");
    EXPECT_EQ(
        prompts.texts(Kind::Error),
        (QStringList{"Cannot open file " + dir.path("missing.ems"), "Cannot create file " + plainFile + "/offer.ems"}));
}

TEST_F(Composer, CloseHidesAndKeepsTheText)
{
    form.show();
    setText("draft");
    click("m_closeButton");
    EXPECT_FALSE(form.isVisible());
    form.show();
    EXPECT_EQ(text(), "draft");
    // setText() leaves the document unmodified, so Close has nothing to ask about.
    EXPECT_TRUE(prompts.asked.isEmpty());
}

// The window may close only when the question is answered with No, or with Yes followed by a
// completed save. Cancel, or Yes and then a cancelled file dialog, keeps it open. In each case the
// edited text stays in the editor.
TEST_F(Composer, ClosingOrOpeningOverUnsavedChangesAsksFirst)
{
    using Answer = Prompts::Answer;
    const QString draft = dir.write("draft.ems", "Subject\r\nbody\r\n");
    const QString other = dir.write("other.ems", "Other\r\n");
    const QString question = "Save changes to " + draft + "?";
    const struct {
        const char* name;
        bool byFrame; // the frame's close box, else the Close button
        Answer answer;
        QString saveAs; // the save dialog's answer on Yes; empty: cancelled
        bool closed;
        QByteArray fileAfter;
    } closing[] = {
        {"cancel", false, Answer::Cancel, "", false, "Subject\r\nbody\r\n"},
        {"no", true, Answer::No, "", true, "Subject\r\nbody\r\n"},
        {"yes", false, Answer::Yes, draft, true, "Subject\r\nbody, edited\r\n"},
        {"yes, then a cancelled save", true, Answer::Yes, "", false, "Subject\r\nbody\r\n"},
    };
    for (const auto& c : closing) {
        SCOPED_TRACE(c.name);
        // The "yes" case overwrites this file, so it is written anew for each round.
        dir.write("draft.ems", "Subject\r\nbody\r\n");
        prompts.choices = {Answer::No}; // what an earlier case left unsaved goes
        prompts.files << draft;
        click("m_openButton");
        ASSERT_FALSE(form.hasUnsavedChanges());
        QTextCursor end = editor().textCursor();
        // In "Subject\nbody\n" position 12 is right after "body". Inserting through a cursor marks
        // the document as modified, which setText() would not.
        end.setPosition(12);
        end.insertText(", edited");
        form.show();
        // Drops what opening the file asked, and any answer it didn't use, so that only the
        // closing question is recorded.
        prompts.clear();
        prompts.choices = {c.answer};
        prompts.files = {c.saveAs};
        if (c.byFrame)
            form.close();
        else
            click("m_closeButton");
        EXPECT_EQ(prompts.texts(Kind::YesNoCancel), QStringList{question});
        EXPECT_EQ(form.isVisible(), !c.closed);
        EXPECT_EQ(text(), "Subject\nbody, edited\n");
        EXPECT_EQ(dir.read("draft.ems"), c.fileAfter);
        // Where no save dialog was shown, its queued path is still here and would answer the next
        // Open.
        prompts.files.clear();
    }

    // Open over an edited message: Cancel keeps it and shows no dialog, No
    // opens the other file.
    prompts.clear();
    // The last case left the message edited, so both clicks ask. The one queued path serves the
    // second click, because the first stops at Cancel before any file dialog.
    prompts.choices = {Answer::Cancel, Answer::No};
    prompts.files = {other};
    click("m_openButton");
    EXPECT_EQ(text(), "Subject\nbody, edited\n");
    EXPECT_EQ(prompts.asked.size(), 1); // the question only
    click("m_openButton");
    EXPECT_EQ(text(), "Other\n");
    EXPECT_EQ(prompts.texts(Kind::YesNoCancel), QStringList(2, question));
    // Opened and not changed since: closing asks nothing.
    prompts.clear();
    click("m_closeButton");
    EXPECT_TRUE(prompts.asked.isEmpty());

    // Text typed over the instructions, never opened from a file.
    ComposerWindow fresh;
    fresh.show();
    // Typed text counts as an edit even with no file behind it, and the question then says
    // Untitled. No answer is queued, and the window stays open.
    fresh.editor()->insertPlainText("A new message");
    fresh.close();
    EXPECT_EQ(prompts.texts(Kind::YesNoCancel), QStringList{"Save changes to Untitled?"});
    EXPECT_TRUE(fresh.isVisible());
}

TEST_F(Composer, EveryControlHasAnAccessibleName)
{
    // Compared with an empty list rather than counted, so a failure prints the controls concerned.
    EXPECT_EQ(testsupport::controlsWithoutAccessibleName(form), QStringList{});
    EXPECT_EQ(testsupport::controlsWithoutAccessibleName(dialog()), QStringList{});
}

} // namespace

// The encoding a file was read in is kept as long as the text fits it. The euro sign doesn't exist
// in Latin-1, so the second file is written wholly as UTF-8 and its e-acute grows from one byte to
// two.
TEST_F(Composer, UnicodeTextRoundTripsAndALatin1FileTakesUtf8OnceItNeedsIt)
{
    const QByteArray utf8 = "Subject " + testsupport::manyScriptsUtf8() + "\r\nbody\r\n";
    prompts.files << dir.write("u.ems", utf8) << dir.path("u2.ems");
    click("m_openButton");
    EXPECT_EQ(text(), QString::fromUtf8(utf8).replace("\r\n", "\n"));
    click("m_saveButton");
    EXPECT_EQ(dir.read("u2.ems"), utf8);

    prompts.files << dir.write("l.ems", "Caf\xe9\r\n") << dir.path("l2.ems");
    click("m_openButton");
    // Appending starts a new paragraph after the empty last one. That gives the blank line in the
    // saved file, and no line end after the euro sign.
    editor().appendPlainText(QString::fromUtf8("5 \xe2\x82\xac"));
    click("m_saveButton");
    EXPECT_EQ(dir.read("l2.ems"), "Caf\xc3\xa9\r\n\r\n5 \xe2\x82\xac");
}

// Opening a FIFO to read normally blocks until someone writes to it, so without the refusal this
// test would hang instead of failing.
TEST_F(Composer, AFifoIsRefusedAtOnce)
{
    const QString fifo = testsupport::makeFifo(dir, QStringLiteral("pipe.ems"));
    ASSERT_FALSE(fifo.isEmpty());
    prompts.files << fifo;
    click("m_openButton");
    EXPECT_EQ(prompts.texts(Kind::Error), QStringList{"Cannot open file " + fifo + ": not a regular file"});
}

// With Markdown messages the toggle shows the HTML part the message would
// get beside the editor, following the typing; it loads nothing, and with
// plain text it is off.
TEST_F(Composer, TheMarkdownPreviewShowsTheHtmlPartAndLoadsNothing)
{
    auto* toggle = form.findChild<QToolButton*>(QStringLiteral("PreviewButton"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->accessibleName(), "Markdown Preview");
    EXPECT_FALSE(toggle->isEnabled());
    MarkdownPreview& preview = *form.preview();
    // isHidden() is used because the form is never shown in this test, and isVisible() would be
    // false for the preview in either state.
    EXPECT_TRUE(preview.isHidden());

    form.setMarkdownMessages(true);
    // The first line is the subject and becomes the preview's title; the rest is rendered as
    // Markdown. The script tag must come out as readable text and the image as its alternative
    // text, "pic".
    setText(QStringLiteral("News of the week\n# Head\n\n<script>x</script>\n\n![pic](https://tracker.example/p.png)"));
    toggle->click();
    EXPECT_FALSE(preview.isHidden());
    EXPECT_EQ(preview.documentTitle(), "News of the week");
    EXPECT_TRUE(preview.toPlainText().contains(QLatin1String("Head\n<script>x</script>\npic")))
        << preview.toPlainText().toStdString();
    EXPECT_FALSE(preview.toHtml().contains(QLatin1String("<img")));
    EXPECT_FALSE(preview.toHtml().contains(QLatin1String("tracker")));
    // Asks for the image directly as well: even a request for the resource must give nothing back.
    EXPECT_TRUE(
        preview.loadResource(QTextDocument::ImageResource, QUrl(QStringLiteral("https://tracker.example/p.png")))
            .isNull());
    EXPECT_FALSE(preview.openLinks());

    editor().appendPlainText(QStringLiteral("\n- typed later"));
    // The preview catches up with the typing later, from the event loop, so the test turns the
    // loop until the new text appears or five seconds have passed.
    const QDeadlineTimer deadline(5000);
    while (!preview.toPlainText().contains(QLatin1String("typed later")) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    EXPECT_TRUE(preview.toPlainText().contains(QLatin1String("typed later")));

    // Going back to plain text must disable the button, release it and hide the preview in one
    // step, with no click.
    form.setMarkdownMessages(false);
    EXPECT_FALSE(toggle->isEnabled());
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_TRUE(preview.isHidden());
}
