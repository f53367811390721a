// The way out of the list through the windows: "Remove Unsubscribed" on an
// MBX mailbox, and the suppression file that keeps the addresses off every
// later list.
#include "app/controls.h"
#include "app/displayarea.h"
#include "app/formnames.h"
#include "app/mainwindow.h"
#include "listmanager/listmanagerwindow.h"
#include "listmanager/suppressedwindow.h"
#include "platform/fileio.h"
#include "tests/app/mailerrun.h"
#include "tests/support/mbxwriter.h"

#include <QDate>
#include <QLineEdit>
#include <QTableWidget>
#include <QToolButton>
#include <gtest/gtest.h>
#include <string>

using Kind = ScriptedPrompts::Kind;
using Entries = QList<QByteArray>;

namespace {

// The mailbox writer is given a whole header line, so the tests list subjects alone: "UNSUBSCRIBE
// bob" goes in as "Subject: UNSUBSCRIBE bob".
std::string withSubject(const std::string& subject)
{
    return mbxwriter::message("Subject: " + subject);
}

// One running program for one test. A test fills the main window's list directly with setList,
// writes a mailbox into the run's folder, types its path into the mailbox edit and clicks a
// button. It then compares the list, the display lines, the recorded prompts and the suppression
// file.
struct Started : MailerRun {
    Started()
    {
        start();
        // Has to follow start(): prompts recorded while starting would otherwise count in checks
        // such as asked.size() being 1.
        prompts.clear();
    }
    // Replaces the list and keeps the entries as they are given, repeats and letter case included.
    // The first test needs this, since its count of removed entries depends on bob being there
    // twice.
    void setList(const Entries& entries)
    {
        form().addresses().clear();
        for (const QByteArray& e : entries)
            form().addresses().append(e);
    }
    // Returns the path to type into the mailbox edit. A test that writes more than one mailbox
    // gives each its own name, so the default serves only the first.
    QString mailbox(const std::vector<std::string>& subjects, const QString& name = QStringLiteral("in.mbx"))
    {
        std::vector<std::string> messages;
        messages.reserve(subjects.size());
        for (const std::string& s : subjects)
            messages.push_back(withSubject(s));
        return dir.write(name, QByteArray::fromStdString(mbxwriter::mailbox(messages)));
    }
    QByteArray suppressed() const { return dir.read(QStringLiteral("suppressed.txt")); }
};

// The suppression file's lines for addresses that unsubscribed today.
QByteArray unsubscribedToday(const QList<QByteArray>& addresses)
{
    // Address, reason and ISO day stand between tabs and each line ends in CR LF. The lines follow
    // the order of the argument, so a comparison with the file checks its order as well as its
    // content.
    QByteArray lines;
    for (const QByteArray& address : addresses)
        lines += address + "\tunsubscribed\t" + QDate::currentDate().toString(Qt::ISODate).toLatin1() + "\r\n";
    return lines;
}

} // namespace

TEST(UnsubscribeCommand, RemovesExactlyTheRequestedAddressesAndExtractNeverBringsThemBack)
{
    Started run;
    run.setList({"ann@x.example", "bob@x.example", "Carol@X.Example", "dan@x.example", "bob@x.example"});
    formControl<QLineEdit>(run.form(), "mailboxEdit")
        ->setText(run.mailbox({
            "UNSUBSCRIBE bob@x.example",
            "UNSUBSCRIBE please remove carol@x.example", // letter case aside, the list's Carol
            "SUBSCRIBE dan@x.example",                   // joins, does not leave
            "Please UNSUBSCRIBE ann@x.example",          // not the subject's first word
            "UNSUBSCRIBE gone@x.example",                // not on this list
        }));
    formControl<QToolButton>(run.form(), "removeUnsubscribedButton")->click();

    // The dialog of Extract, cancelled: the edit's mailbox is read.
    ASSERT_EQ(run.prompts.asked.size(), 1);
    // The ASSERT above ends the test if nothing was asked, so asked[0] is there to be read. No
    // file was scripted for the dialog, which is why it counts as cancelled.
    EXPECT_EQ(run.prompts.asked[0].kind, Kind::OpenFile);
    EXPECT_EQ(run.prompts.asked[0].options.title, "Skyvane Mailer - Open MBX file");
    EXPECT_EQ(entriesOf(run.form().addresses()), Entries({"ann@x.example", "dan@x.example"}));
    // List entries are counted, not requests: bob stands on the list twice and Carol once, which
    // makes 3. The request of gone matches no entry and adds nothing.
    EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")->lines().last(), "Removed 3 addresses");
    // Each usable request goes into the file, gone included, although that address was on no list.
    // This is what keeps it out of the Extract below.
    EXPECT_EQ(run.suppressed(), unsubscribedToday({"bob@x.example", "carol@x.example", "gone@x.example"}));

    // The same people subscribing again stay out; someone new comes in.
    formControl<QLineEdit>(run.form(), "mailboxEdit")
        ->setText(run.mailbox({"SUBSCRIBE BOB@x.example", "SUBSCRIBE carol@x.example", "SUBSCRIBE gone@x.example",
                               "SUBSCRIBE new@x.example"},
                              QStringLiteral("again.mbx")));
    // The lines of the removal have to go first, because the check below compares the whole
    // display and not only its end.
    formControl<DisplayArea>(run.form(), "displayArea")->clearLines();
    formControl<QToolButton>(run.form(), "extractButton")->click();
    // Extract clears the list before it reads, so ann and dan go with the old list. Of the four
    // subscribers three are in the suppression file, BOB in spite of the capitals, and one is
    // left.
    EXPECT_EQ(entriesOf(run.form().addresses()), Entries({"new@x.example"}));
    EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")->lines(),
              QStringList({"Clear list", "Reading EMail", "Sort list", "Remove duplicates",
                           "Left out 3 unsubscribed addresses", "Display list", "new@x.example", "Total : 1"}));

    // A second mailbox adds to the file: nothing is lost, nothing doubled.
    formControl<QLineEdit>(run.form(), "mailboxEdit")
        ->setText(run.mailbox({"UNSUBSCRIBE new@x.example", "UNSUBSCRIBE bob@x.example"}, QStringLiteral("third.mbx")));
    // The list now holds new alone, as bob was left out by Extract. Two requests therefore take
    // off one entry and leave the list empty.
    formControl<QToolButton>(run.form(), "removeUnsubscribedButton")->click();
    EXPECT_TRUE(run.form().addresses().isEmpty());
    EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")->lines().last(), "Removed 1 addresses");
    // The request of bob finds a line already there and adds none; new is put after the lines of
    // the first removal, which keep their order.
    EXPECT_EQ(run.suppressed(),
              unsubscribedToday({"bob@x.example", "carol@x.example", "gone@x.example", "new@x.example"}));
}

// The forms that once left people on the list and put junk in the file
// ("please", "<angle@…>", a tab after the word), from an mbox.
TEST(UnsubscribeCommand, RequestsAsPeopleWriteThemLeaveOnlyAddrSpecsInTheFile)
{
    Started run;
    run.setList({"please@x.example", "angle@x.example", "tab@x.example", "lower@x.example", "stays@x.example"});
    // The first four have no From header, so the address can come only from the subject. The last
    // has no address in its subject and none in its From, so there is nothing to fall back on and
    // it is counted as unusable.
    const char* const headers[] = {
        "Subject: UNSUBSCRIBE please@x.example please", "Subject: UNSUBSCRIBE <angle@x.example>",
        "Subject: UNSUBSCRIBE\ttab@x.example",          "Subject: Re: unsubscribe lower@x.example",
        "From: nobody\nSubject: UNSUBSCRIBE please",
    };
    QByteArray mbox;
    // Each message is a "From " separator line, its header lines, an empty line, the body and
    // another empty line before the next separator. The last entry of the array brings two header
    // lines, split by the newline inside it.
    for (const char* h : headers)
        mbox += QByteArray("From someone Thu Dec 31 20:00:00 2026\n") + h + "\n\nbody\n\n";
    formControl<QLineEdit>(run.form(), "mailboxEdit")->setText(run.dir.write(QStringLiteral("requests"), mbox));
    formControl<QToolButton>(run.form(), "removeUnsubscribedButton")->click();

    EXPECT_EQ(entriesOf(run.form().addresses()), Entries({"stays@x.example"}));
    const QStringList shown = formControl<DisplayArea>(run.form(), "displayArea")->lines();
    // Only the last two lines are compared. Five requests come in: one without an address and four
    // that each take one entry off, so stays is the only one left.
    EXPECT_EQ(shown.mid(shown.size() - 2),
              QStringList({"1 requests without an address, not used", "Removed 4 addresses"}));
    // The file keeps the order of the mailbox and is not sorted: please, angle, tab, lower.
    EXPECT_EQ(run.suppressed(),
              unsubscribedToday({"please@x.example", "angle@x.example", "tab@x.example", "lower@x.example"}));
}

TEST(UnsubscribeCommand, WithoutAMailboxNothingChanges)
{
    Started run;
    run.setList({"ann@x.example"});
    // An emptied edit leaves the command no mailbox to read once the dialog gives no file, so the
    // click has to end in the warning.
    formControl<QLineEdit>(run.form(), "mailboxEdit")->clear();
    formControl<QToolButton>(run.form(), "removeUnsubscribedButton")->click();
    EXPECT_EQ(run.prompts.texts(Kind::Warning), QStringList{"Please enter the MBX file name in the edit box !"});
    EXPECT_EQ(entriesOf(run.form().addresses()), Entries({"ann@x.example"}));
    // Stricter than an empty file: the command must not even create one when it has nothing to
    // read.
    EXPECT_FALSE(QFile::exists(run.dir.path(QStringLiteral("suppressed.txt"))));
}

TEST(UnsubscribeCommand, LoadLeavesOutTheSuppressedAddressesAndSaysHowMany)
{
    Started run;
    // Bare addresses without reason or day count as suppressed too. The second line has spaces
    // around it and a capital Z, while the list below writes that name in small letters, so it
    // matches only if spaces and case are ignored.
    run.dir.write(QStringLiteral("suppressed.txt"), "bob@x.example\r\n  Zoë@x.example \r\n");
    const QString list = run.dir.write(QStringLiteral("list.ema"),
                                       "ann@x.example\r\nBOB@x.example\r\ncy@x.example\r\nzoë@x.example\r\n");
    formControl<DoubleClickEdit>(run.form(), "addressFileEdit")->setText(list);
    formControl<QToolButton>(run.form(), "loadAddressesButton")->click();
    EXPECT_EQ(entriesOf(run.form().addresses()), Entries({"ann@x.example", "cy@x.example"}));
    // The count of loaded entries is taken after the suppressed ones are gone: four lines, less
    // BOB and zoë, give 2 loaded and 2 left out.
    EXPECT_EQ(formControl<DisplayArea>(run.form(), "displayArea")
                  ->lines()
                  .mid(formControl<DisplayArea>(run.form(), "displayArea")->lines().size() - 2),
              QStringList({"2 EMails loaded", "Left out 2 unsubscribed addresses"}));

    // Opened as a file of the command line: the count is no address warning.
    run.prompts.clear();
    // The same file comes in by another way. The list ends with two entries again and not four, so
    // opening replaces what was loaded before.
    run.form().openFile(list);
    EXPECT_EQ(entriesOf(run.form().addresses()), Entries({"ann@x.example", "cy@x.example"}));
    EXPECT_EQ(run.prompts.texts(Kind::Message), QStringList{});
}

// Remove Bounced reads the mailbox the edit names (here one message file):
// the hard bounce leaves the list, the soft one is counted and stays.
TEST(UnsubscribeCommand, RemoveBouncedTakesTheHardBouncesOffTheList)
{
    Started run;
    run.setList({"ann@x.example", "kijitora@example.jp", "noraneko@example.jp"});
    // BOUNCE_DATA has to be a string literal, since it is joined with the file name at compile
    // time. The sample is copied into the run's folder and the command reads the copy.
    const QString report = run.dir.write(
        QStringLiteral("bounce.eml"),
        fileio::readFile(QStringLiteral(BOUNCE_DATA "/lhost-postfix-13.eml"), qsizetype(1) << 20));
    formControl<QLineEdit>(run.form(), "mailboxEdit")->setText(report);
    formControl<QToolButton>(run.form(), "removeBouncedButton")->click();
    EXPECT_EQ(entriesOf(run.form().addresses()), Entries({"ann@x.example", "noraneko@example.jp"}));
    const QStringList lines = formControl<DisplayArea>(run.form(), "displayArea")->lines();
    EXPECT_EQ(lines.mid(lines.size() - 2),
              QStringList({"Removed 1 addresses", "1 soft bounces counted, not yet suppressed"}));
    // Only the start is compared, which leaves the day after the last tab open.
    EXPECT_TRUE(run.suppressed().startsWith("kijitora@example.jp\tbounced hard\t"));
    // A soft bounce is kept in a file of its own, apart from the suppression file, so noraneko can
    // be counted and still stay on the list.
    EXPECT_TRUE(run.dir.read(QStringLiteral("bounces.txt")).startsWith("noraneko@example.jp\t"));
}

TEST(UnsubscribeCommand, TheListManagerRemovesFromItsOwnListAndShowsTheSuppressedOnes)
{
    Started run;
    run.setList({"bob@x.example"});
    ListManagerWindow& manager = *run.windows->listManager;
    const auto click = [&manager](const char* name) { formControl<QToolButton>(manager, name)->click(); };
    // The scripted file answers the dialog that the next click opens, so it has to be set before
    // the click.
    run.prompts.files = {run.dir.write(QStringLiteral("list.ema"), "ann@x.example\r\nbob@x.example\r\n")};
    click("m_openListButton");
    // The mailbox edit belongs to the main window, yet the list manager's command takes its
    // mailbox from there.
    formControl<QLineEdit>(run.form(), "mailboxEdit")
        ->setText(run.mailbox({"UNSUBSCRIBE bob@x.example", "UNSUBSCRIBE eve@x.example"}));
    run.prompts.clear();
    click("m_removeUnsubscribedButton");
    EXPECT_EQ(manager.entries(), QStringList{"ann@x.example"});
    // One entry, although there are two requests: eve is not on the manager's list, but still goes
    // into the suppression file, as the rows below show.
    EXPECT_EQ(run.prompts.texts(Kind::Message), QStringList{"Removed 1 addresses"});
    // The main window's list is its own.
    EXPECT_EQ(entriesOf(run.form().addresses()), Entries({"bob@x.example"}));

    // The suppression file in a window of its own, a row an entry with its
    // reason; the list manager's list stays as it is.
    click("m_suppressedButton");
    auto* suppressed = formControl<SuppressedWindow>(manager, "m_suppressedWindow");
    ASSERT_NE(suppressed, nullptr);
    EXPECT_TRUE(suppressed->isVisible());
    EXPECT_EQ(manager.entries(), QStringList{"ann@x.example"});
    auto* table = formControl<QTableWidget>(manager, "m_suppressedWindow->m_table");
    // Reads the table afresh at each call, so the same lambda serves before and after a change. It
    // joins the first two columns, and both must have an item in every row.
    const auto rows = [table] {
        QStringList shown;
        for (int row = 0; row < table->rowCount(); ++row)
            shown.append(table->item(row, 0)->text() + QLatin1Char('|') + table->item(row, 1)->text());
        return shown;
    };
    EXPECT_EQ(rows(), (QStringList{"bob@x.example|unsubscribed", "eve@x.example|unsubscribed"}));
    const auto press = [&manager](const std::string& name) {
        formControl<QToolButton>(manager, "m_suppressedWindow->" + name)->click();
    };

    // A removal asks first and is written at once; No keeps the entry.
    table->setCurrentCell(0, 0);
    run.prompts.answers = {false};
    press("m_removeButton");
    EXPECT_EQ(rows().size(), 2);
    // Row 0 is bob. It is selected again so that the second press has a row to work on, whatever
    // the first one did to the selection.
    table->setCurrentCell(0, 0);
    run.prompts.answers = {true};
    press("m_removeButton");
    EXPECT_EQ(rows(), QStringList{"eve@x.example|unsubscribed"});
    EXPECT_EQ(run.suppressed(), unsubscribedToday({"eve@x.example"}));

    // One added by hand; what is no address is refused with a message.
    auto* edit = formControl<QLineEdit>(manager, "m_suppressedWindow->m_addressEdit");
    edit->setText(QStringLiteral("not an address"));
    // Drops the two questions about the removal, so the refusal is looked for among new prompts
    // only.
    run.prompts.clear();
    press("m_addButton");
    EXPECT_EQ(run.prompts.texts(Kind::Message), QStringList{"Not an address: not an address"});
    edit->setText(QStringLiteral("mal@x.example"));
    press("m_addButton");
    EXPECT_EQ(rows(), (QStringList{"eve@x.example|unsubscribed", "mal@x.example|added by hand"}));
    // The entry added by hand goes to the end with its own reason, and the line of eve keeps the
    // one it had.
    EXPECT_EQ(run.suppressed(),
              unsubscribedToday({"eve@x.example"}) + "mal@x.example\tadded by hand\t"
                  + QDate::currentDate().toString(Qt::ISODate).toLatin1() + "\r\n");
}
