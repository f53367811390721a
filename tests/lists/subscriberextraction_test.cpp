/*
 * Mailboxes written to a temporary folder are run through the subscriber extraction, and a
 * recording window keeps what the run reports. Each message read may add an address to the
 * window's list and moves the progress on; afterwards the list is sorted, cleared of duplicates
 * and displayed. The list belongs to the window, not to the run, so other code can replace it
 * while window messages are let through. The tests therefore check the list, the lines shown and
 * the progress together, and cover what is left behind when a damaged record ends the run early.
 */
#include "lists/mailboxreader.h"
#include "lists/subscriberextraction.h"
#include "mailbox/mbxhandler.h"
#include "tests/lists/listentries.h"
#include "tests/support/mbxwriter.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

TAddressList listOf(const QList<QByteArray>& entries)
{
    TAddressList list;
    for (const QByteArray& e : entries)
        list.append(e);
    return list;
}

// A window that records what the run shows, and lets a test act while the
// run lets window messages through.
struct RecordingWindow : ExtractionWindow {
    QStringList shown;
    QStringList progress;
    QList<int> processedAfter; // the messages read at each processing
    // It starts with an entry so that a run which forgot to clear the list would show it in the
    // result.
    TAddressList list = listOf({"old entry"});
    std::function<void(int read)> whileWaiting;

    void display(const QString& line) override { shown.append(line); }
    void displayRolling(const QString& line) override { shown.append(QStringLiteral("(rolling) ") + line); }
    void clearAddressList() override { list.clear(); }
    TAddressList& addressList() override { return list; }
    void showProgress(int read, int found, int count) override
    {
        progress.append(QStringLiteral("%1/%2/%3").arg(read).arg(found).arg(count));
    }
    void processMessages() override
    {
        // The progress is shown once for each message, before window messages are let through, so
        // the number of progress entries is the number of messages read. Showing it later or less
        // often would shift these numbers.
        const int read = int(progress.size());
        processedAfter.append(read);
        if (whileWaiting)
            whileWaiting(read);
    }
};

// Runs the extraction over a mailbox with these bytes, as the command does.
struct ExtractionRun {
    // The folder comes before the reader, so it is destroyed after it, and the mailbox file
    // outlives the reader that has it open.
    TempFolder dir;
    TMbxHandler mbx;
    RecordingWindow window;
    std::string error = "(no error)";

    void operator()(const std::string& bytes, FramePacer pacer = FramePacer())
    {
        const QString path = dir.write("in.mbx", QByteArray::fromStdString(bytes));
        // Opening the mailbox can fail as well as reading it, so both stand in the try block.
        // Exceptions other than MbxException are let through and fail the test.
        try {
            MailboxReader mailbox(path, mbx);
            runExtraction(mailbox, window, Suppression(), std::move(pacer));
        } catch (const MbxException& e) {
            error = e.what();
        }
        // Outside the try block, so the file is closed after a good run and a failed one alike.
        mbx.SetActive(false);
    }
};

std::string subscribe(const std::string& address)
{
    return mbxwriter::message("Subject: SUBSCRIBE " + address);
}

} // namespace

TEST(SubscriberExtraction, SortsByUnsignedBytesAndDropsDuplicatesAndEmpties)
{
    using L = QList<QByteArray>;
    // The order is that of unsigned bytes: \xe9 comes after "z", where a signed char would put it
    // before \x01. Case counts too, so "B" and "b" are two entries and both stay.
    const struct {
        L in;
        L out;
    } cases[] = {
        {L{}, L{}},
        {L{"", ""}, L{}},
        {L{"b", "a", "B", "ab", "a", "", "b"}, L{"B", "a", "ab", "b"}},
        {L{"\xe9t\xe9", "z", "Z", "\x01"}, L{"\x01", "Z", "z", "\xe9t\xe9"}},
    };
    for (const auto& c : cases) {
        TAddressList list = listOf(c.in);
        sortAddresses(list);
        removeDuplicates(list);
        EXPECT_EQ(entriesOf(list), c.out);
    }
}

TEST(SubscriberExtraction, ReplacesTheListAndReportsEveryStep)
{
    using namespace mbxwriter;
    ExtractionRun run;
    // Seven messages give five finds: b@x, a@x, b@x, A@x and an empty address. The second has its
    // Subject line only in the body, which is not searched, and the fifth has a subject that asks
    // for nothing.
    run(mailbox({subscribe("b@x"), "From: nobody\r\n\r\nSubject: SUBSCRIBE c@x\r\n", subscribe("a@x"), subscribe("b@x"),
                 message("Subject: hello"), subscribe("A@x"), subscribe("trailing@x ")}));
    EXPECT_EQ(run.error, "(no error)");
    // "Subject not found" appears once, for the second message; a subject without a request, as in
    // the fifth, shows no line. The total of 3 is counted after the second b@x and the empty
    // address have gone.
    EXPECT_EQ(run.window.shown,
              QStringList({"(rolling) Clear list", "Reading EMail", "Subject not found", "Sort list",
                           "Remove duplicates", "Display list", "A@x", "a@x", "b@x", "Total : 3"}));
    EXPECT_EQ(entriesOf(run.window.list), QList<QByteArray>({"A@x", "a@x", "b@x"}));
    // The empty address of the trailing blank counts while the run goes on.
    EXPECT_EQ(run.window.progress, QStringList({"1/1/7", "2/1/7", "3/2/7", "4/3/7", "5/3/7", "6/4/7", "7/5/7"}));
}

TEST(SubscriberExtraction, AnEmptyMailboxGivesAnEmptyList)
{
    ExtractionRun run;
    run(mbxwriter::fileHeader(0));
    EXPECT_EQ(run.window.shown,
              QStringList({"(rolling) Clear list", "Reading EMail", "Sort list", "Remove duplicates", "Display list",
                           "Total : 0"}));
    // The window began with "old entry": the list is cleared even when there is no message to
    // read.
    EXPECT_TRUE(run.window.list.isEmpty());
    EXPECT_TRUE(run.window.progress.isEmpty());
}

TEST(SubscriberExtraction, ADamagedRecordStopsTheRunWithTheAddressesSoFar)
{
    using namespace mbxwriter;
    ExtractionRun run;
    // The last record's size of 30 matches its 16 header bytes and 14 of text, so the signature
    // alone is what stops the run.
    run(fileHeader(4) + record(0, subscribe("b@x")) + record(1, subscribe("a@x")) + record(2, subscribe("b@x"))
        + recordHeader(3, 30, 0x7F007F01) + std::string(14, 'x'));
    EXPECT_EQ(run.error, "Invalid signature in message header");
    EXPECT_EQ(run.window.shown, QStringList({"(rolling) Clear list", "Reading EMail"}));
    // The run ends before sorting, so the addresses keep the mailbox's order and b@x is still
    // there twice. The address of the last good message is included, as it is added before the
    // reader moves on to the damaged record.
    EXPECT_EQ(entriesOf(run.window.list), QList<QByteArray>({"b@x", "a@x", "b@x"}));
    EXPECT_FALSE(run.mbx.Active());
}

TEST(SubscriberExtraction, GoesOnWithAListReplacedWhileItWaits)
{
    using namespace mbxwriter;
    ExtractionRun run;
    // A load of an address file while the run waits replaces the list.
    run.window.whileWaiting = [&](int read) {
        // Replacing the list again at the second message would throw away the a@x just added.
        if (read == 1)
            run.window.list = listOf({"loaded@x", "c@x"});
    };
    run(mailbox({subscribe("c@x"), subscribe("a@x")}));
    // The second message's address goes into the loaded list, and the sort and the removal of
    // duplicates take in the loaded entries. A reference to the list's entries kept from before
    // the wait would break this.
    EXPECT_EQ(entriesOf(run.window.list), QList<QByteArray>({"a@x", "c@x", "loaded@x"}));
}

// The caption follows every message, but window messages are let through at
// most once a frame: at the first message, then at the first message a
// frame or more after the last processing.
TEST(SubscriberExtraction, LetsWindowMessagesThroughOnceAFrame)
{
    using namespace std::chrono_literals;
    // The expected numbers follow from a frame of more than 15 and at most 16 ms. At 1 ms a
    // message, message 17 is 16 ms after message 1, and the next turn would be message 33, beyond
    // the 20. At 4 ms, four messages make up a frame.
    const struct {
        const char* name;
        FramePacer::Clock::duration perMessage;
        QList<int> processedAfter;
    } cases[] = {
        {"far quicker than a frame", 1ms, {1, 17}},
        {"a quarter of a frame", 4ms, {1, 5, 9, 13, 17}},
        {"a frame and more", 17ms, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> messages;
        messages.reserve(20);
        // Messages 4, 8, 12, 16 and 20 have no subject, which leaves 15 finds out of 20 and five
        // "Subject not found" lines.
        for (int i = 0; i < 20; ++i)
            messages.push_back(i % 4 == 3 ? mbxwriter::message("From: a@x")
                                          : subscribe(std::string(1, char('a' + i)) + "@x"));
        FramePacer::Clock::time_point now{};
        ExtractionRun run;
        // The clock moves on by perMessage at each reading, so the outcome does not depend on the
        // machine's speed. It holds only while the pacer reads the clock once a message.
        run(mbxwriter::mailbox(messages), FramePacer([&] { return now += c.perMessage; }));
        EXPECT_EQ(run.window.processedAfter, c.processedAfter);
        EXPECT_EQ(run.window.progress.size(), 20);
        EXPECT_EQ(run.window.progress.constLast(), QStringLiteral("20/15/20"));
        EXPECT_EQ(run.window.shown.count(QStringLiteral("Subject not found")), 5);
    }
}

// The subject's rule as it always was, over the subject decoded and unfolded,
// in an mbox as in an MBX file.
TEST(SubscriberExtraction, TheSubscribeRuleHoldsOverTheDecodedSubject)
{
    // SUBSCRIBE must stand in capitals exactly one character after "Subject:", so two blanks miss
    // it while an underscore passes. The address is whatever follows the line's last blank:
    // "please add f@x" gives f@x. A tab is no blank, and a line without a blank is taken whole.
    const struct {
        const char* header;
        const char* found; // nullptr: none
    } cases[] = {
        {"Subject: SUBSCRIBE a@x", "a@x"},
        {"SUBJECT: SUBSCRIBE b@x", "b@x"},
        {"Subject:  SUBSCRIBE c@x", nullptr},
        {"Subject: subscribe d@x", nullptr},
        {"Subject : SUBSCRIBE e@x", nullptr},
        {"Subject: SUBSCRIBE please add f@x", "f@x"},
        {"Subject: =?UTF-8?Q?SUBSCRIBE?= g@x", "g@x"},
        {"Subject: =?ISO-8859-1?B?U1VCU0NSSUJFIGr2cmdAeA==?=", "j\xc3\xb6rg@x"},
        {"Subject: SUBSCRIBE j\xf6rg@x", "j\xc3\xb6rg@x"}, // 8-bit Latin-1, as old clients wrote it
        {"Subject: SUBSCRIBE\r\n h@x", "h@x"},
        {"Subject: SUBSCRIBE <i@x>", "<i@x>"},
        {"Subject: SUBSCRIBE a\tk@x", "a\tk@x"},
        {"Subject: SUBSCRIBE\tl@x", "SUBSCRIBE\tl@x"},
        {"Subject: SUBSCRIBE", "SUBSCRIBE"},
        {"Subject: SUBSCRIBE m@x ", nullptr}, // an empty address, which the duplicates' removal drops
        {"Subject:_SUBSCRIBE", "Subject:_SUBSCRIBE"},
        {"Subject: SUBSCRIBER n@x", "n@x"},
        {"Subject: SUBSCRIB", nullptr},
        {"Subject:", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        for (const bool mbx : {true, false}) {
            const std::string message = std::string("From: s@x\r\n") + c.header + "\r\n\r\nbody\r\n";
            TempFolder dir;
            const QString path = mbx
                ? dir.write("in.mbx", QByteArray::fromStdString(mbxwriter::mailbox({message})))
                : dir.write("in",
                            QByteArray("From s@x Thu Dec 31 20:00:00 2026\r\n") + QByteArray::fromStdString(message));
            TMbxHandler reader;
            MailboxReader mailbox(path, reader);
            RecordingWindow window;
            runExtraction(mailbox, window, Suppression());
            EXPECT_EQ(entriesOf(window.list), c.found ? QList<QByteArray>({c.found}) : QList<QByteArray>())
                << (mbx ? "MBX" : "mbox");
        }
    }

    // An address is cut to 255 characters; an MBX message's text ends at its first NUL.
    ExtractionRun run;
    // The length of 33 is given because a string built from the literal alone would end at the
    // NUL: 24 characters before it, the NUL, "mple" and two line breaks.
    run(mbxwriter::mailbox(
        {subscribe(std::string(300, 'o')), std::string("Subject: SUBSCRIBE p@exa\0mple\r\n\r\n", 33)}));
    EXPECT_EQ(entriesOf(run.window.list), QList<QByteArray>({QByteArray(255, 'o'), "p@exa"}));
}
