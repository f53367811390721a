#include "app/subscriberextraction.h"
#include "mailbox/mbxhandler.h"
#include "tests/app/mailerrun.h"
#include "tests/support/mbxwriter.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

std::vector<char> buffer(const std::string& text)
{
    std::vector<char> bytes(text.begin(), text.end());
    bytes.push_back('\0');
    return bytes;
}

std::vector<std::string> linesOf(const std::string& text)
{
    MessageLineList lines;
    const std::vector<char> bytes = buffer(text);
    fillMessageLines(bytes, lines);
    return {lines.begin(), lines.end()};
}

// What one message gives the extraction: its address, or why it gives none.
std::string addressIn(const std::string& text)
{
    MessageLineList lines;
    const std::vector<char> bytes = buffer(text);
    fillMessageLines(bytes, lines);
    const int subject = FindHeaderLine(lines, "SUBJECT");
    if (subject == -1)
        return "(no subject)";
    const auto address = subscriberAddress(lines[std::size_t(subject)]);
    return address ? std::string(*address) : "(no address)";
}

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
    // Not empty at the start, so that a run that failed to clear it would show.
    TAddressList list = listOf({"old entry"});
    std::function<void(int read)> whileWaiting;

    void display(const QStringList& lines) override { shown += lines; }
    void clearAddressList() override { list.clear(); }
    TAddressList& addressList() override { return list; }
    void showProgress(int read, int found, int count) override
    {
        // Messages read, addresses found, messages in all. It is noted before the callback acts,
        // so the entry shows the state the run reported.
        progress.append(QStringLiteral("%1/%2/%3").arg(read).arg(found).arg(count));
        if (whileWaiting)
            whileWaiting(read);
    }
};

// Runs the extraction over a mailbox with these bytes, as the command does.
struct ExtractionRun {
    TempFolder dir;
    TMbxHandler mbx;
    MessageLineList lines;
    RecordingWindow window;
    std::string error = "(no error)";

    void operator()(const std::string& bytes)
    {
        mbx.SetFileName(QFile::encodeName(dir.write("in.mbx", QByteArray::fromStdString(bytes))).toStdString());
        try {
            mbx.SetActive(true);
            runExtraction(mbx, lines, window);
        } catch (const MbxException& e) {
            error = e.what();
        }
        mbx.SetActive(false);
    }
};

std::string subscribe(const std::string& address)
{
    return mbxwriter::message("Subject: SUBSCRIBE " + address);
}

} // namespace

TEST(SubscriberExtraction, SplitsTheHeaderBlockIntoLines)
{
    using V = std::vector<std::string>;
    const struct {
        std::string text;
        V lines;
    } cases[] = {
        {"", V{}},
        {"a", V{"a"}},
        {"a\r\nb\r\n", V{"a", "b"}},
        {"a\rb\nc\r\n", V{"a", "b", "c"}},
        {"a\n\rb", V{"a", ""}},
        {"a\r\n\r\nbody\r\nmore", V{"a", ""}},
        {"\r\nbody", V{""}},
        {std::string("a\r\nb\0c\r\n", 8), V{"a", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linesOf(c.text), c.lines) << c.text;
}

TEST(SubscriberExtraction, FindsTheHeaderBeforeTheFirstEmptyLine)
{
    const struct {
        std::string text;
        int index;
    } cases[] = {
        {"From: a\r\nSubject: x\r\n", 1},
        {"subject: x", 0},
        {"SuBjEcT:x", 0},
        {"Subject : x", -1},
        {"X-Subject: x", -1},
        {"Subject x\r\nSubject: y", 1},
        {"Subject: first\r\nSubject: second", 0},
        {"From: a\r\n\r\nSubject: in the body", -1},
        {"From: a\r\n  Subject: folded", -1},
        {"Subject", -1},
    };
    for (const auto& c : cases) {
        MessageLineList lines;
        const std::vector<char> bytes = buffer(c.text);
        fillMessageLines(bytes, lines);
        EXPECT_EQ(FindHeaderLine(lines, "subject"), c.index) << c.text;
    }
}

TEST(SubscriberExtraction, TakesTheLastWordOfASubscribeSubject)
{
    using mbxwriter::message;
    const std::string long300(300, 'x');
    const struct {
        std::string text;
        std::string address;
    } cases[] = {
        {message("Subject: SUBSCRIBE a@example.com"), "a@example.com"},
        {message("SUBJECT: SUBSCRIBE a@example.com"), "a@example.com"},
        {message("Subject: SUBSCRIBE please add a@example.com"), "a@example.com"},
        {message("Subject: SUBSCRIBE"), "SUBSCRIBE"},
        {message("Subject: SUBSCRIBE a@example.com "), ""},
        {message("Subject: SUBSCRIBE <a@example.com>"), "<a@example.com>"},
        {message("Subject: SUBSCRIBE\ta@example.com"), "SUBSCRIBE\ta@example.com"},
        {message("Subject: SUBSCRIBE x\ta@example.com"), "x\ta@example.com"},
        {message("Subject: SUBSCRIBE " + long300), long300.substr(0, 255)},
        {message("Subject:_SUBSCRIBE"), "Subject:_SUBSCRIBE"},
        {message("Subject: SUBSCRIBER b@example.com"), "b@example.com"},
        {message("Subject: subscribe a@example.com"), "(no address)"},
        {message("Subject:  SUBSCRIBE a@example.com"), "(no address)"},
        {message("Subject: SUBSCRIB"), "(no address)"},
        {message("Subject:"), "(no address)"},
        {message("Subject : SUBSCRIBE a@example.com"), "(no subject)"},
        {"From: a\r\n\r\nSubject: SUBSCRIBE a@example.com\r\n", "(no subject)"},
        {std::string("Subject: SUBSCRIBE a@exa\0mple.com", 33), "a@exa"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(addressIn(c.text), c.address) << c.text;
}

TEST(SubscriberExtraction, SortsByUnsignedBytesAndDropsDuplicatesAndEmpties)
{
    using L = QList<QByteArray>;
    // Capitals come before small letters ("B" is 0x42, "a" 0x61), and 0xE9 comes last; compared as
    // signed chars it would be negative and come first.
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
    // Seven messages: the second has its subject line only in the body, so it is reported as
    // lacking one, while "hello" is a subject without a request and passes silently. Five
    // addresses are found; the second b@x and the empty one are dropped, which leaves three.
    run(mailbox({subscribe("b@x"), "From: nobody\r\n\r\nSubject: SUBSCRIBE c@x\r\n", subscribe("a@x"),
                 subscribe("b@x"), message("Subject: hello"), subscribe("A@x"), subscribe("trailing@x ")}));
    EXPECT_EQ(run.error, "(no error)");
    EXPECT_EQ(run.window.shown,
              QStringList({"Clear list", "Reading EMail", "Subject not found", "Sort list", "Remove duplicates",
                           "Display list", "A@x", "a@x", "b@x", "Total : 3"}));
    EXPECT_EQ(entriesOf(run.window.list), QList<QByteArray>({"A@x", "a@x", "b@x"}));
    // The empty address of the trailing blank counts while the run goes on.
    EXPECT_EQ(run.window.progress, QStringList({"1/1/7", "2/1/7", "3/2/7", "4/3/7", "5/3/7", "6/4/7", "7/5/7"}));
}

TEST(SubscriberExtraction, AnEmptyMailboxGivesAnEmptyList)
{
    ExtractionRun run;
    run(mbxwriter::fileHeader(0));
    EXPECT_EQ(run.window.shown, QStringList({"Clear list", "Reading EMail", "Sort list", "Remove duplicates",
                                             "Display list", "Total : 0"}));
    EXPECT_TRUE(run.window.list.isEmpty());
    // Progress is reported per message, so no message means no report.
    EXPECT_TRUE(run.window.progress.isEmpty());
}

TEST(SubscriberExtraction, ADamagedRecordStopsTheRunWithTheAddressesSoFar)
{
    using namespace mbxwriter;
    ExtractionRun run;
    // Three good records are followed by one whose header has a wrong signature. The error ends
    // the run before sorting, so the list stays in mailbox order with b@x in it twice.
    run(fileHeader(4) + record(0, subscribe("b@x")) + record(1, subscribe("a@x")) + record(2, subscribe("b@x"))
        + recordHeader(3, 30, 0x7F007F01) + std::string(14, 'x'));
    EXPECT_EQ(run.error, "Invalid signature in message header");
    EXPECT_EQ(run.window.shown, QStringList({"Clear list", "Reading EMail"}));
    EXPECT_EQ(entriesOf(run.window.list), QList<QByteArray>({"b@x", "a@x", "b@x"}));
    EXPECT_FALSE(run.mbx.Active());
}

TEST(SubscriberExtraction, GoesOnWithAListReplacedWhileItWaits)
{
    using namespace mbxwriter;
    ExtractionRun run;
    // A load of an address file while the run waits replaces the list.
    run.window.whileWaiting = [&](int read) {
        // After the first message the list holds c@x and is replaced by two other entries. The run
        // must add a@x to the list as it now is, and sort and clean up all three.
        if (read == 1)
            run.window.list = listOf({"loaded@x", "c@x"});
    };
    run(mailbox({subscribe("c@x"), subscribe("a@x")}));
    EXPECT_EQ(entriesOf(run.window.list), QList<QByteArray>({"a@x", "c@x", "loaded@x"}));
}
