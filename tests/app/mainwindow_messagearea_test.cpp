/*
 * Drives the real main window through loading, saving and closing a message, and checks the
 * widgets, the bytes on disk, the prompts and the log after each step. A message file is one text:
 * its first line goes to the subject edit, the rest to the body memo, and a save joins them again
 * with CR LF. The working message, skyvane-mailer.txt, takes the same path, read by start() and
 * written by stop(), so a test that needs a given one writes it before start(). The later tests
 * compare the window's body lines with the rows the memo shows.
 */
#include "app/controls.h"
#include "app/formnames.h"
#include "app/mainwindow.h"
#include "app/memorows.h"
#include "app/recentfiles.h"
#include "platform/inifile.h"
#include "platform/widgets/memotext.h"
#include "tests/app/mailerrun.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using Kind = ScriptedPrompts::Kind;

namespace {

// Works through the typed name: the path put in the edit is the file read, as long as
// run.prompts.files is left empty. The edit keeps the path, so a later click on the save button
// writes to the same file.
void loadMessage(MailerRun& run, const QString& path)
{
    formControl<DoubleClickEdit>(run.form(), "messageFileEdit")->setText(path);
    formControl<QToolButton>(run.form(), "loadMessageButton")->click(); // the dialog is cancelled
}

// A line of words far wider than the memo.
QString wideLine()
{
    // The words run from "word0 " to "word59 ", 410 characters with a space after each, the last
    // one too. Rows that keep their spaces can therefore be joined back into exactly this text.
    QString wide;
    for (int i = 0; i < 60; ++i)
        wide += QStringLiteral("word%1 ").arg(i);
    return wide;
}

// The bytes of a literal, NULs inside it included.
template <qsizetype N> QByteArray bytesOf(const char (&text)[N])
{
    // N counts the NUL that ends the literal, so N - 1 drops just that one: bytesOf("\0") is a
    // single NUL byte. Without the length, QByteArray would stop at the first NUL inside the text.
    return QByteArray(text, N - 1);
}

// The text of the newest log line, without what stands before it, or an empty string when the log
// holds no complete line.
QString lastLogText(const MailerRun& run)
{
    // Each log line ends in CR LF, so splitting at LF leaves an empty last element and the newest
    // line is the one before it. mid(20) skips the 20 bytes ahead of the text and chopped(1) takes
    // off the CR. An empty log splits into one element, which the size check catches.
    const QList<QByteArray> lines = run.log().split('\n');
    return lines.size() < 2 ? QString() : QString::fromUtf8(lines[lines.size() - 2].mid(20).chopped(1));
}

} // namespace

TEST(MessageArea, LoadTakesTheFirstLineAsSubjectAndSaveWritesItBack)
{
    const QByteArray wide(300, 'w');
    // The saved bytes differ from the file in their line ends only: lone CR and lone LF become CR
    // LF, and the subject gets a CR LF even with no body, so an empty file is saved as "\r\n". The
    // 8-bit literals are split before the "e" because a hex escape would otherwise take it in as
    // another digit.
    const struct {
        const char* name;
        QByteArray file;
        QString subject;
        QString body;     // as the memo holds it
        QByteArray saved; // what "Save Message File" writes
    } cases[] = {
        {"empty", "", "", "", "\r\n"},
        {"one line without line end", "Hello", "Hello", "", "Hello\r\n"},
        {"CR LF", "S\r\nl1\r\n\r\nl3", "S", "l1\r\n\r\nl3", "S\r\nl1\r\n\r\nl3"},
        {"LF only, ends with a line end", "S\nl1\nl2\n", "S", "l1\r\nl2\r\n", "S\r\nl1\r\nl2\r\n"},
        {"CR only", "S\rl1\rl2", "S", "l1\r\nl2", "S\r\nl1\r\nl2"},
        {"a subject much wider than the memo", wide + "\r\nb", QString::fromLatin1(wide), "b", wide + "\r\nb"},
        {"8-bit text",
         "Gr\xfc\xdf"
         "e\r\n\xe9t\xe9",
         "Gr\u00fc\u00dfe", "\u00e9t\u00e9",
         "Gr\xfc\xdf"
         "e\r\n\xe9t\xe9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MailerRun run;
        // start() fills the area from this file, so an empty one, written first, gives a blank
        // area.
        run.dir.write("skyvane-mailer.txt", "");
        run.start();
        const QString path = run.dir.write("m.ems", c.file);
        loadMessage(run, path);
        EXPECT_EQ(formControl<QLineEdit>(run.form(), "subjectEdit")->text(), c.subject);
        // memoText gives the body with CR LF between lines, where toPlainText would give a bare
        // LF.
        EXPECT_EQ(memoText(formControl<QPlainTextEdit>(run.form(), "messageBody")), c.body);
        // The file edit still names m.ems, so the save overwrites the file just loaded.
        formControl<QToolButton>(run.form(), "saveMessageButton")->click();
        EXPECT_EQ(run.dir.read("m.ems"), c.saved);
        EXPECT_EQ(run.prompts.allTexts(), QStringList{});
        EXPECT_EQ(lastLogText(run), "---- Start ----"); // nothing logged
    }
}

TEST(MessageArea, AFailedLoadEmptiesTheAreaAndIsLoggedOnly)
{
    MailerRun run;
    run.dir.write("skyvane-mailer.txt", "");
    run.start();
    const QString good = run.dir.write("good.ems", "Subject\r\nBody");
    const struct {
        const char* name;
        QString path;
        QString logged;
    } cases[] = {
        {"missing", run.dir.path("missing.ems"), "Cannot open file " + run.dir.path("missing.ems")},
        {"a folder", run.dir.path(), "Cannot open file " + run.dir.path() + ": not a regular file"},
        {"body larger than the memo takes", run.dir.write("big.ems", "S\r\n" + QByteArray((1 << 20) + 1, 'x')),
         "Text exceeds memo capacity"},
        {"subject longer than its edit takes", run.dir.write("wide.ems", QByteArray(40000, 's') + "\r\nb"),
         "Text exceeds memo capacity"},
        // The subject edit and the client would end a text at a NUL: the
        // rest of its line would be lost without a word.
        {"a NUL in the subject", run.dir.write("nul1.ems", bytesOf("Sub\0ject\r\nBody")),
         "Line 1 of " + run.dir.path("nul1.ems") + " holds a NUL character"},
        {"a NUL in the body after CR LF, lone CR and lone LF line ends",
         run.dir.write("nul4.ems", bytesOf("S\r\none\rtwo\nthree\0 and more\r\nlast")),
         "Line 4 of " + run.dir.path("nul4.ems") + " holds a NUL character"},
        {"a NUL as the last byte of a Latin-1 file", run.dir.write("nul3.ems", bytesOf("S\r\n\r\nGr\xfc\xdf\0")),
         "Line 3 of " + run.dir.path("nul3.ems") + " holds a NUL character"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A good message is loaded first, so that the empty fields below are the work of the
        // failed load and not left over from the case before.
        loadMessage(run, good);
        ASSERT_EQ(formControl<QLineEdit>(run.form(), "subjectEdit")->text(), "Subject");
        loadMessage(run, c.path);
        EXPECT_EQ(formControl<QLineEdit>(run.form(), "subjectEdit")->text(), "");
        EXPECT_EQ(formControl<QPlainTextEdit>(run.form(), "messageBody")->toPlainText(), "");
        EXPECT_EQ(lastLogText(run), "LoadEMailMessage failed: " + c.logged);
    }
    EXPECT_EQ(run.prompts.allTexts(), QStringList{});
}

TEST(MessageArea, TheDialogChoosesTheFileAndIsRecorded)
{
    MailerRun run;
    run.start();
    const QString chosen = run.dir.write("Chosen.ems", "From the dialog\r\n");
    // Only the folder part of this name matters here: the dialog is expected to open in "sub/",
    // with the slash kept.
    formControl<DoubleClickEdit>(run.form(), "messageFileEdit")->setText(run.dir.path("sub/x.ems"));
    run.prompts.files = {chosen};
    formControl<QAction>(run.form(), "openMessageAction")->trigger();
    // This refers into the list of prompts, so it may be used only until run.prompts.clear()
    // below.
    const FileDialogOptions& o = run.prompts.asked[0].options;
    EXPECT_EQ(o.title, "Skyvane Mailer - Open message file");
    EXPECT_EQ(o.filter, "Skyvane Email Message files (*.ems)|*.ems|Messages (*.ems *.txt)|*.ems;*.txt|All files (*)|*");
    EXPECT_EQ(o.defaultExt, ".ems");
    EXPECT_EQ(o.initialDir, run.dir.path("sub/"));
    EXPECT_TRUE(o.mustExist);
    EXPECT_EQ(formControl<QLineEdit>(run.form(), "subjectEdit")->text(), "From the dialog");
    EXPECT_EQ(IniFile(recentfiles::filePath()).readString("Oldies", "1", ""), chosen.toUtf8());

    // Double-click: the name changes, the area does not.
    run.prompts.clear();
    // The file exists and has another subject, so a load by mistake would show as "Other" in the
    // subject edit.
    run.prompts.files = {run.dir.write("other.ems", "Other\r\n")};
    formControl<DoubleClickEdit>(run.form(), "messageFileEdit")->doubleClicked();
    EXPECT_EQ(formControl<DoubleClickEdit>(run.form(), "messageFileEdit")->text(), run.dir.path("other.ems"));
    EXPECT_EQ(formControl<QLineEdit>(run.form(), "subjectEdit")->text(), "From the dialog");
}

TEST(MessageArea, SaveWantsEmsInTheNameAndKeepsTheAreaWhenItFails)
{
    MailerRun run;
    run.start();
    formControl<QLineEdit>(run.form(), "subjectEdit")->setText("Word");
    formControl<QPlainTextEdit>(run.form(), "messageBody")->setPlainText("");
    // The last name in the loop lies inside this folder, which has to exist before the save.
    QDir(run.dir.path()).mkdir("x.ems");
    // The check accepts ".ems" in upper or lower case and anywhere in the path: before another
    // ending, or even in the name of a folder.
    for (const QString name : {"Offer.EMS", "offer.ems.bak", "x.ems/note.txt"}) {
        formControl<DoubleClickEdit>(run.form(), "messageFileEdit")->setText(run.dir.path(name));
        formControl<QToolButton>(run.form(), "saveMessageButton")->click();
        EXPECT_EQ(run.dir.read(name), "Word\r\n") << name.toStdString();
    }
    EXPECT_EQ(run.prompts.allTexts(), QStringList{});

    formControl<DoubleClickEdit>(run.form(), "messageFileEdit")->setText(run.dir.path("offer.txt"));
    formControl<QToolButton>(run.form(), "saveMessageButton")->click();
    EXPECT_FALSE(QFile::exists(run.dir.path("offer.txt")));
    // "plain" is a file, so "plain/m.ems" passes the name check but cannot be created, which
    // brings the second message.
    run.dir.write("plain", "x");
    formControl<DoubleClickEdit>(run.form(), "messageFileEdit")->setText(run.dir.path("plain/m.ems"));
    formControl<QToolButton>(run.form(), "saveMessageButton")->click();
    EXPECT_EQ(run.prompts.allTexts(),
              (QStringList{"Can not save message. Invalid file name. Try again with the .ems extention",
                           "Cannot create file " + run.dir.path("plain/m.ems")}));
    EXPECT_EQ(run.prompts.texts(Kind::Error).size(), 1);
    EXPECT_EQ(formControl<QLineEdit>(run.form(), "subjectEdit")->text(), "Word");
}

TEST(MessageArea, TheWorkingMessageSurvivesFromOneRunToTheNext)
{
    MailerRun run;
    run.start();
    // None yet, and nothing failed.
    EXPECT_EQ(lastLogText(run), "---- Start ----");
    formControl<QLineEdit>(run.form(), "subjectEdit")->setText("Kept");
    formControl<QPlainTextEdit>(run.form(), "messageBody")->setPlainText("line 1\n\nline 3\n");
    run.stop();
    // The memo's LF line ends are written as CR LF, and the empty line and the final line end are
    // kept.
    EXPECT_EQ(run.dir.read("skyvane-mailer.txt"), "Kept\r\nline 1\r\n\r\nline 3\r\n");

    run.start();
    EXPECT_EQ(formControl<QLineEdit>(run.form(), "subjectEdit")->text(), "Kept");
    EXPECT_EQ(formControl<QPlainTextEdit>(run.form(), "messageBody")->toPlainText(), "line 1\n\nline 3\n");
    // Showing the window again reads nothing again.
    formControl<QLineEdit>(run.form(), "subjectEdit")->setText("Changed");
    // If showing the window loaded the working message again, "Kept" would replace "Changed".
    run.form().hide();
    run.form().show();
    EXPECT_EQ(formControl<QLineEdit>(run.form(), "subjectEdit")->text(), "Changed");
}

// The close writes the area over the working message: one refused at the
// start is kept beside it first, byte for byte, and a later refusal keeps
// its own copy.
TEST(MessageArea, AWorkingMessageWithANulIsRefusedAndKept)
{
    const QByteArray first = bytesOf("Offer\r\nPrice:\0 5 EUR\r\n");
    const QByteArray second = bytesOf("\0");
    MailerRun run;
    run.dir.write("skyvane-mailer.txt", first);
    run.start();
    const QString working = run.programFile("txt");
    EXPECT_EQ(formControl<QLineEdit>(run.form(), "subjectEdit")->text(), "");
    EXPECT_EQ(formControl<QPlainTextEdit>(run.form(), "messageBody")->toPlainText(), "");
    QList<QByteArray> log = run.log().split('\n');
    // The last three elements are the failed load, the note about the kept copy and the empty rest
    // after the final LF, so log.size() - 3 is a valid index only from three on.
    ASSERT_GE(log.size(), 3);
    EXPECT_TRUE(log[log.size() - 3].endsWith("LoadEMailMessage failed: Line 2 of " + working.toUtf8()
                                             + " holds a NUL character\r"));
    EXPECT_EQ(lastLogText(run), "The working message is kept as " + working + ".refused");
    EXPECT_EQ(run.dir.read("skyvane-mailer.txt.refused"), first);
    formControl<QLineEdit>(run.form(), "subjectEdit")->setText("Typed anew");
    run.stop();
    EXPECT_EQ(run.dir.read("skyvane-mailer.txt"), "Typed anew\r\n");

    // The earlier ".refused" copy is still there, so this refusal has to take the next free name,
    // ".refused.2", and leave the first copy as it is.
    run.dir.write("skyvane-mailer.txt", second);
    run.start();
    EXPECT_EQ(lastLogText(run), "The working message is kept as " + working + ".refused.2");
    run.stop();
    EXPECT_EQ(run.dir.read("skyvane-mailer.txt.refused"), first);
    EXPECT_EQ(run.dir.read("skyvane-mailer.txt.refused.2"), second);
    // Nothing was typed in this run, so the close writes an empty subject and no body.
    EXPECT_EQ(run.dir.read("skyvane-mailer.txt"), "\r\n");
    EXPECT_EQ(run.prompts.allTexts(), QStringList{});
}

TEST(MessageArea, BodyLinesAreTheRowsTheMemoShows)
{
    MailerRun run;
    run.start();
    QPlainTextEdit* memo = formControl<QPlainTextEdit>(run.form(), "messageBody");
    const QString wide = wideLine();
    // A line end closes a row and does not open another: "a\n" is one row, "a\n\n" is two, and
    // "\n" is one empty row. Empty text has no rows at all.
    const struct {
        QString text;
        QStringList rows;
    } cases[] = {
        {"", {}}, {"a", {"a"}}, {"a\n", {"a"}}, {"a\n\n", {"a", ""}}, {"\n", {""}}, {"a\nb", {"a", "b"}},
    };
    for (const auto& c : cases) {
        memo->setPlainText(c.text);
        EXPECT_EQ(memoRows(memo), c.rows) << c.text.toStdString();
    }
    // A line wider than the memo gives one line per row it is wrapped into.
    memo->setPlainText(wide + "\nshort");
    const QStringList rows = run.form().bodyLines();
    // One row is "short", so more than two rows means that the wide line really was wrapped.
    ASSERT_GT(rows.size(), 2);
    EXPECT_EQ(rows.mid(0, rows.size() - 1).join(""), wide);
    EXPECT_EQ(rows.last(), "short");
    // Trimmed, because the space at which a row was broken may reach past the edge of the
    // viewport.
    const int width = memo->fontMetrics().horizontalAdvance(rows[0].trimmed());
    EXPECT_LE(width, memo->viewport()->width());
    // Narrower, the memo shows more rows.
    run.form().resize(run.form().width() / 2, run.form().height());
    // Lets the resize reach the memo's layout before its rows are counted again.
    QApplication::processEvents();
    EXPECT_GT(memoRows(memo).size(), rows.size());
}

TEST(MessageArea, BodyLinesFollowEveryChangeOfTheRows)
{
    MailerRun run;
    run.start();
    QPlainTextEdit* memo = formControl<QPlainTextEdit>(run.form(), "messageBody");
    const QString wide = wideLine();
    // The changes build on one another: each starts from the memo as the one before left it. Their
    // order matters, as a narrower window alters no rows once wrapping is off.
    const struct {
        const char* change;
        std::function<void()> make;
    } changes[] = {
        {"an edit", [&] { memo->textCursor().insertText("typed "); }},
        {"a narrower window", [&] { run.form().resize(run.form().width() / 2, run.form().height()); }},
        {"a larger font",
         [&] {
             QFont font = memo->font();
             // QFontInfo gives the size really in use, whereas QFont::pixelSize() is -1 for a font
             // set in points.
             font.setPixelSize(QFontInfo(font).pixelSize() * 2);
             memo->setFont(font);
         }},
        {"no wrapping", [&] { memo->setLineWrapMode(QPlainTextEdit::NoWrap); }},
        {"another document",
         [&] {
             auto* doc = new QTextDocument(QStringLiteral("other\ntext"), memo);
             // QPlainTextEdit takes only a document that has a QPlainTextDocumentLayout, so this
             // must come before setDocument. The memo is the document's parent and deletes it.
             doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
             memo->setDocument(doc);
         }},
    };
    memo->setPlainText(wide + "\nshort");
    for (const auto& c : changes) {
        const QStringList before = run.form().bodyLines();
        // Asking twice with no change between must give the same rows.
        EXPECT_EQ(run.form().bodyLines(), before) << c.change;
        c.make();
        QApplication::processEvents();
        const QStringList after = run.form().bodyLines();
        EXPECT_EQ(after, memoRows(memo)) << c.change;
        // Shows that the change did alter the rows; otherwise an outdated list would pass the
        // comparison above.
        EXPECT_NE(after, before) << c.change;
    }
}

TEST(MessageArea, UnicodeRoundTripsAndALatin1MessageTakesUtf8OnceItNeedsIt)
{
    MailerRun run;
    run.dir.write("skyvane-mailer.txt", "");
    run.start();
    const QByteArray utf8 = testsupport::manyScriptsUtf8();
    // The same text serves as subject and as first body line, so both widgets are checked with
    // every script in it.
    const QString path = run.dir.write("u.ems", utf8 + "\r\n" + utf8 + "\r\nline 2");
    loadMessage(run, path);
    EXPECT_EQ(formControl<QLineEdit>(run.form(), "subjectEdit")->text(), QString::fromUtf8(utf8));
    EXPECT_EQ(memoText(formControl<QPlainTextEdit>(run.form(), "messageBody")), QString::fromUtf8(utf8 + "\r\nline 2"));
    formControl<QToolButton>(run.form(), "saveMessageButton")->click();
    EXPECT_EQ(run.dir.read("u.ems"), utf8 + "\r\n" + utf8 + "\r\nline 2");

    // A lone \xe9 is not valid UTF-8, so the file is read as Latin-1.
    const QString latin = run.dir.write("l.ems", "Caf\xe9\r\nbody");
    loadMessage(run, latin);
    // Latin-1 has no euro sign, so the whole file is saved as UTF-8, and the "é" that was one byte
    // becomes \xc3\xa9.
    formControl<QLineEdit>(run.form(), "subjectEdit")->setText(QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac"));
    formControl<QToolButton>(run.form(), "saveMessageButton")->click();
    EXPECT_EQ(run.dir.read("l.ems"), "Caf\xc3\xa9 \xe2\x82\xac\r\nbody");
    // The working message keeps the area's text at close, in UTF-8 now.
    run.stop();
    EXPECT_EQ(run.dir.read("skyvane-mailer.txt"), "Caf\xc3\xa9 \xe2\x82\xac\r\nbody");
}

TEST(MessageArea, AFifoADeviceOrAHugeFileIsRefusedBeforeItIsRead)
{
    MailerRun run;
    run.dir.write("skyvane-mailer.txt", "");
    run.start();
    // Opening a FIFO that has no writer blocks, and /dev/zero never comes to an end, so a load
    // that simply opened and read them would hang the test.
    const QString fifo = testsupport::makeFifo(run.dir, QStringLiteral("pipe.ems"));
    ASSERT_FALSE(fifo.isEmpty());
    const QString sparse = run.dir.write("huge.ems", "");
    // Sets the length to 2 GiB without writing any data. The qint64 keeps the shift from
    // overflowing an int.
    ASSERT_TRUE(QFile::resize(sparse, qint64(2) << 30));
    const QString good = run.dir.write("good.ems", "Subject\r\nBody");
    const struct {
        QString path;
        QString logged;
    } cases[] = {
        {fifo, "Cannot open file " + fifo + ": not a regular file"},
        {"/dev/zero", "Cannot open file /dev/zero: not a regular file"},
        {sparse, "Text exceeds memo capacity"},
    };
    for (const auto& [path, logged] : cases) {
        loadMessage(run, good);
        loadMessage(run, path);
        EXPECT_EQ(formControl<QLineEdit>(run.form(), "subjectEdit")->text(), "");
        EXPECT_EQ(lastLogText(run), "LoadEMailMessage failed: " + logged);
    }
}

TEST(MessageArea, TheLogIsWrittenInUtf8)
{
    MailerRun run;
    run.dir.write("skyvane-mailer.txt", "");
    run.start();
    // The name holds a euro sign, which Latin-1 cannot express, so the log line matches only if
    // its bytes are UTF-8.
    const QString missing = run.dir.path(QString::fromUtf8("\xe2\x82\xac.ems"));
    loadMessage(run, missing);
    EXPECT_TRUE(run.log().contains("LoadEMailMessage failed: Cannot open file " + missing.toUtf8() + "\r\n"));
}
