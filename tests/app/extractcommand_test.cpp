/*
 * Drives the main window's extract command from the button click to the finished address list, on
 * mailbox files each test builds in a temporary folder. The click returns only when the extraction
 * has ended, so a test sets up the file, the edit and the scripted answers first and checks the
 * window straight after. To look inside a run, whileExtracting queues a check that the extraction
 * itself lets through when it processes window messages. Results are read in three places that
 * have to agree: the form's addresses, the lines of the display area and the counts in the status
 * label.
 */
#include "app/displayarea.h"
#include "app/formnames.h"
#include "app/mainwindow.h"
#include "app/setupwindow.h"
#include "tests/app/mailerrun.h"
#include "tests/support/mbxwriter.h"
#include "tests/support/scriptedsmtpserver.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using Kind = ScriptedPrompts::Kind;
using Entries = QList<QByteArray>;

namespace {

// The extraction takes the address from the subject, so a message made any other way adds nothing
// to the list.
std::string subscribe(const std::string& address)
{
    return mbxwriter::message("Subject: SUBSCRIBE " + address);
}

// Calls check at each processing of window messages while an extraction
// runs, as a window message would be handled.
void whileExtracting(MainWindow& form, const std::function<void()>& check)
{
    // The call is queued, not made here, so this has to be set up just before the extraction
    // starts. The lambda holds its own copy of check, because the caller's function object may be
    // gone by the time the call is delivered.
    QMetaObject::invokeMethod(
        &form,
        [&form, check] {
            // An idle reader ends the chain. It also means that a call left over after the run
            // never touches the locals a test's check refers to, but events processed before the
            // run would end the chain early and no check would be made.
            if (!form.mailboxReader().Active())
                return;
            check();
            whileExtracting(form, check);
        },
        Qt::QueuedConnection);
}

// The lines the display area's widget holds.
QStringList inWidget(const DisplayArea& area)
{
    // Splitting an empty text gives a list of one empty string, which would not equal the empty
    // list that lines() returns for a cleared area.
    const QString text = area.toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// A started window whose list already holds kept@x. That address shows whether a command replaced
// the list or left it alone. Prompts raised by the start are dropped last, so the ones a test
// counts come from its own commands.
struct Started : MailerRun {
    Started()
    {
        start();
        form().addresses().append(QByteArrayView("kept@x"));
        prompts.clear();
    }
    // The name is fixed, so a second call in the same run overwrites the first mailbox.
    QString mailbox(const std::string& bytes) { return dir.write("in.mbx", QByteArray::fromStdString(bytes)); }
    // No file is scripted for a dialog here, so the path can only come from the edit.
    void extract(const QString& path)
    {
        formControl<QLineEdit>(form(), "mailboxEdit")->setText(path);
        formControl<QToolButton>(form(), "extractButton")->click();
    }
};

} // namespace

TEST(ExtractCommand, ChosenMailboxReplacesTheListAndIsRecorded)
{
    Started run;
    // Three messages with b, a and b give the status 3/3/3, since repeats still count as found;
    // sorting and removing duplicates then leave a and b, a total of 2.
    const QString path = run.mailbox(mbxwriter::mailbox({subscribe("b@x"), subscribe("a@x"), subscribe("b@x")}));
    run.prompts.files = {path};
    // With the edit emptied, the path found in it afterwards can only have come from the dialog.
    formControl<QLineEdit>(run.form(), "mailboxEdit")->setText(QString());
    formControl<QPushButton>(run.form(), "hiddenExtractButton")->click();

    ASSERT_EQ(run.prompts.asked.size(), 1);
    const FileDialogOptions& dialog = run.prompts.asked[0].options;
    EXPECT_EQ(run.prompts.asked[0].kind, Kind::OpenFile);
    EXPECT_EQ(dialog.title, "Skyvane Mailer - Open MBX file");
    EXPECT_EQ(dialog.filter, "MBX Mail Box files (*.mbx)|*.MBX|All files (*.*)|*.*");
    EXPECT_EQ(dialog.defaultExt, ".mbx");
    EXPECT_TRUE(dialog.mustExist);
    EXPECT_TRUE(dialog.fileName.isEmpty());

    EXPECT_EQ(formControl<QLineEdit>(run.form(), "mailboxEdit")->text(), path);
    EXPECT_TRUE(run.dir.read("recentfilez.ini").contains("1=" + path.toUtf8() + "\r\n"));
    EXPECT_EQ(entriesOf(run.form().addresses()), Entries({"a@x", "b@x"}));
    EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")->lines(),
              QStringList({"Clear list", "Reading EMail", "Sort list", "Remove duplicates", "Display list", "a@x",
                           "b@x", "Total : 2"}));
    EXPECT_EQ(formControl<QLabel>(run.form(), "statusLabel")->text(), "3/3/3");
    EXPECT_TRUE(formControl<QLabel>(run.form(), "statusLabel")->updatesEnabled());
    EXPECT_TRUE(formControl<QToolButton>(run.form(), "extractButton")->isEnabled());
    EXPECT_TRUE(formControl<QPushButton>(run.form(), "hiddenExtractButton")->isEnabled());
    EXPECT_FALSE(run.form().mailboxReader().Active());
}

// The empty edit comes first: the command has to stop at the warning before it clears the list or
// shows a line. The second round then gives the edit a path and expects no warning.
TEST(ExtractCommand, ACancelledDialogUsesTheEditOrWarns)
{
    Started run;
    run.extract(QString());
    EXPECT_EQ(run.prompts.texts(Kind::Warning), QStringList({"Please enter the MBX file name in the edit box !"}));
    EXPECT_EQ(entriesOf(run.form().addresses()), Entries({"kept@x"}));
    EXPECT_TRUE(formControl<DisplayArea>(run.form(), "displayArea")->lines().isEmpty());
    EXPECT_TRUE(formControl<QToolButton>(run.form(), "extractButton")->isEnabled());

    run.prompts.clear();
    run.extract(run.mailbox(mbxwriter::mailbox({subscribe("a@x")})));
    EXPECT_TRUE(run.prompts.texts(Kind::Warning).isEmpty());
    EXPECT_EQ(entriesOf(run.form().addresses()), Entries({"a@x"}));
    EXPECT_FALSE(run.dir.read("recentfilez.ini").contains("in.mbx")); // nothing was chosen
}

TEST(ExtractCommand, ShowsProgressAndIsUnavailableWhileItRuns)
{
    Started run;
    std::vector<std::string> messages;
    messages.reserve(10);
    // Only messages 1 and 2 carry an address. The first check comes after message 0, hence 1/0/10:
    // one read, none found, ten in the file. The end is 10/2/10.
    for (int i = 0; i < 10; ++i)
        messages.push_back(i == 1 || i == 2 ? subscribe("a" + std::to_string(i) + "@x")
                                            : mbxwriter::message("Subject: hi"));
    const QString path = run.mailbox(mbxwriter::mailbox(messages));
    QStringList progress;
    bool available = false;
    whileExtracting(run.form(), [&] {
        progress.append(formControl<QLabel>(run.form(), "statusLabel")->text());
        // The flag only ever turns true, so one check that finds either button enabled is enough
        // to fail the test.
        available = available || formControl<QToolButton>(run.form(), "extractButton")->isEnabled()
            || formControl<QPushButton>(run.form(), "hiddenExtractButton")->isEnabled();
    });
    run.extract(path);
    // The first message lets window messages through; the ten take less
    // than a frame, the rest of them may not.
    ASSERT_GE(progress.size(), 1);
    EXPECT_EQ(progress[0], "1/0/10");
    EXPECT_EQ(formControl<QLabel>(run.form(), "statusLabel")->text(), "10/2/10");
    EXPECT_FALSE(available);
    EXPECT_TRUE(formControl<QToolButton>(run.form(), "extractButton")->isEnabled());
}

TEST(ExtractCommand, TheCaptionHoldsTheWidestCountsWhole)
{
    // A header that promises the most messages it can: the file ends the run
    // after its two records.
    Started run;
    const std::int32_t most = std::numeric_limits<std::int32_t>::max();
    // The header's count goes into the caption as it stands, while the two records decide what is
    // read, so 2/2/2147483647 is also the final caption.
    run.extract(run.mailbox(mbxwriter::fileHeader(most) + mbxwriter::record(0, subscribe("a@x"))
                            + mbxwriter::record(1, subscribe("b@x"))));
    EXPECT_EQ(formControl<QLabel>(run.form(), "statusLabel")->text(), QStringLiteral("2/2/2147483647"));
    EXPECT_EQ(entriesOf(run.form().addresses()), Entries({"a@x", "b@x"}));
}

TEST(ExtractCommand, StaysAvailableDuringASendRunAndReplacesItsList)
{
    Started run;
    MainWindow& form = run.form();
    const QString path = run.mailbox(mbxwriter::mailbox({subscribe("b@x"), subscribe("a@x")}));

    // A run that waits for the greeting, then loses its connection.
    testsupport::ScriptedSmtpServer server({"W: 200", "X"});
    formControl<QLineEdit>(*form.setup(), "hostEdit")->setText(server.host());
    formControl<QLineEdit>(*form.setup(), "portEdit")->setText(server.portText());
    bool extractedDuringRun = false;
    // The send button's click below does not return until the run is over, so the extraction has
    // to be scheduled beforehand; the timer fires once the run turns the event loop.
    QTimer::singleShot(0, &form, [&] {
        ASSERT_TRUE(form.sending());
        EXPECT_TRUE(formControl<QToolButton>(form, "extractButton")->isEnabled());
        EXPECT_TRUE(formControl<QPushButton>(form, "hiddenExtractButton")->isEnabled());
        run.extract(path);
        // An ASSERT in the lambda leaves only the lambda. The flag stays false if that happens or
        // if the extraction ended the send run, and the check after the click catches both.
        extractedDuringRun = form.sending();
    });
    run.prompts.answers = {true}; // "Are you connected to the Internet now?"
    formControl<QToolButton>(form, "sendButton")->click();

    EXPECT_TRUE(extractedDuringRun);
    EXPECT_TRUE(server.waitForFinished()) << server.failure().toStdString();
    EXPECT_EQ(entriesOf(form.addresses()), Entries({"a@x", "b@x"}));
}

TEST(ExtractCommand, ReaderErrorsReachTheErrorReportAndTheReaderCloses)
{
    using namespace mbxwriter;
    // b comes before a on purpose: when a later record fails, the list is b, a, which shows that
    // the records already read are kept and that the sort was never reached.
    const std::string first = record(0, subscribe("b@x")) + record(1, subscribe("a@x"));
    // The first three cases fail before a message has been read, and the old list and the empty
    // display stay as they were. Clearing the list thus has to wait until the first record proves
    // good.
    const struct {
        const char* name;
        std::string bytes; // empty: no file at all
        QString error;     // %1 is the path
        Entries list;
        QStringList shown;
    } cases[] = {
        {"missing file", "", "Cannot open file %1", {"kept@x"}, {}},
        {"not a mailbox", "jmf6" + fileHeader(1).substr(4), "Not an EMail file", {"kept@x"}, {}},
        {"first record damaged",
         fileHeader(1) + recordHeader(0, 15) + "x",
         "Invalid signature in message header",
         {"kept@x"},
         {}},
        {"later record damaged",
         fileHeader(3) + first + recordHeader(2, 20, 0) + "abcd",
         "Invalid signature in message header",
         {"b@x", "a@x"},
         {"Clear list", "Reading EMail"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new window and folder, so kept@x is back in the list and no file of an
        // earlier case is found.
        Started run;
        const QString path = c.bytes.empty() ? run.dir.path("missing.mbx") : run.mailbox(c.bytes);
        run.extract(path);
        EXPECT_EQ(run.prompts.texts(Kind::Error), QStringList({QString(c.error).replace("%1", path)}));
        EXPECT_EQ(entriesOf(run.form().addresses()), c.list);
        EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")->lines(), c.shown);
        // The lines shown before the error must be in the widget too, not still waiting for the
        // next burst.
        EXPECT_EQ(inWidget(*formControl<DisplayArea>(run.form(), "displayArea")), c.shown);
        EXPECT_TRUE(formControl<QToolButton>(run.form(), "extractButton")->isEnabled());
        EXPECT_TRUE(formControl<QPushButton>(run.form(), "hiddenExtractButton")->isEnabled());
        EXPECT_TRUE(formControl<QLabel>(run.form(), "statusLabel")->updatesEnabled());
        EXPECT_FALSE(run.form().mailboxReader().Active());
    }
}

TEST(ExtractCommand, ClosingTheWindowEndsTheRun)
{
    Started run;
    const QString path = run.mailbox(mbxwriter::mailbox({subscribe("a@x"), subscribe("b@x"), subscribe("c@x")}));
    // The close arrives in the middle of the run. The extraction has to return from the click
    // without an error box and with its reader closed.
    whileExtracting(run.form(), [&] { run.form().close(); });
    run.extract(path);
    EXPECT_TRUE(run.prompts.texts(Kind::Error).isEmpty());
    EXPECT_FALSE(run.form().mailboxReader().Active());
    EXPECT_TRUE(run.form().addresses().isEmpty()); // emptied by the close
}

// A mailbox where every fourth message has no Subject: its "Subject not
// found" lines reach the widget in the display area's bursts, at most one
// edit of the document every DisplayArea::kShowDelayMs (each line was an
// edit of its own, and so a relayout, a repaint and the events a screen
// reader takes), and all of them, in order, as the command ends.
TEST(ExtractCommand, TheLinesOfARunReachTheDisplayInBurstsAndAllOfThemByItsEnd)
{
    Started run;
    constexpr int kMessages = 4000;
    std::vector<std::string> messages;
    messages.reserve(kMessages);
    // Of every four messages the last has no subject and the others give s0, s1, s0. So 4000
    // messages make 1000 "Subject not found" lines and just two different addresses.
    for (int i = 0; i < kMessages; ++i)
        messages.push_back(i % 4 == 3 ? mbxwriter::message("From: a@x") : subscribe(i % 2 == 0 ? "s0@x" : "s1@x"));
    const QString path = run.mailbox(mbxwriter::mailbox(messages));
    DisplayArea& area = *formControl<DisplayArea>(run.form(), "displayArea");
    area.appendLine(QStringLiteral("an earlier line"));
    // The earlier line is put into the widget before the spy exists, so its edit is not counted.
    area.showNow();
    const QSignalSpy changes(area.document(), &QTextDocument::contentsChange);
    QElapsedTimer clock;
    clock.start();
    run.extract(path);
    const qint64 elapsed = clock.elapsed();

    QStringList expected = {"an earlier line", "Clear list", "Reading EMail"};
    for (int i = 0; i < kMessages / 4; ++i)
        expected.append(QStringLiteral("Subject not found"));
    expected += QStringList{"Sort list", "Remove duplicates", "Display list", "s0@x", "s1@x", "Total : 2"};
    EXPECT_EQ(area.lines(), expected);
    EXPECT_EQ(inWidget(area), expected);
    EXPECT_GE(changes.size(), 1);
    // Edits a full delay apart number at most the whole delays elapsed plus one, and the flush at
    // the end may add another. A run of three and a half delays may thus make 3 + 2 = 5.
    EXPECT_LE(changes.size(), elapsed / DisplayArea::kShowDelayMs + 2) << elapsed << " ms";
}

// What earlier commands showed does not pile up: as a Load does, an Extract
// clears a display area holding more than its rolling limit first, also one
// large enough to be started anew (DisplayArea::kLargeDocument), and keeps
// a shorter one.
TEST(ExtractCommand, ClearsAFullDisplayAreaFirst)
{
    // The limit itself is still kept and one line more is cleared, so the comparison has to be
    // strictly greater.
    const struct {
        qsizetype earlier;
        bool kept;
    } cases[] = {
        {DisplayArea::kRollingLimit, true},
        {DisplayArea::kRollingLimit + 1, false},
        {DisplayArea::kLargeDocument + 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.earlier);
        Started run;
        DisplayArea& area = *formControl<DisplayArea>(run.form(), "displayArea");
        QStringList earlier;
        for (qsizetype i = 0; i < c.earlier; ++i)
            earlier.append(QStringLiteral("earlier %1").arg(i));
        area.appendLines(earlier);
        // The earlier lines have to be in the document by now, or the clearing would only drop
        // lines still waiting to be shown.
        area.showNow();
        run.extract(run.mailbox(mbxwriter::mailbox({subscribe("a@x")})));

        const QStringList extract = {"Clear list",   "Reading EMail", "Sort list", "Remove duplicates",
                                     "Display list", "a@x",           "Total : 1"};
        // In the kept case the area ends seven lines above its limit: the command checks the size
        // at its start and does not trim while it appends.
        EXPECT_EQ(area.lines(), c.kept ? earlier + extract : extract);
        EXPECT_EQ(inWidget(area), area.lines());
    }
}
