/*
 * Mailbox files are built byte by byte and opened with the reader, to pin down how it walks, ends,
 * fails and reuses its buffer. Opening loads the first record, and NextMessage loads the one after
 * it, so a walk takes the text first and then moves on. The end of the mailbox and a closed reader
 * are different states: at the end it stays active and keeps its count, while damage closes it and
 * makes the count unavailable. Errors arrive as MbxException and are compared by their text.
 */
#include "mailbox/mbxhandler.h"
#include "tests/support/mbxwriter.h"
#include "tests/support/testsupport.h"

#include <QFile>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

// An action that throws nothing gives "(no error)", so success can be compared like any error
// text. Only MbxException is caught.
std::string errorOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const MbxException& e) {
        return e.what();
    }
    return "(no error)";
}

std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

// The reader opened on a file with these bytes.
struct Opened {
    // The order of the members matters: path is initialised by writing into dir, so dir must be
    // constructed first, and it is destroyed only after the reader.
    TempFolder dir;
    std::string path;
    TMbxHandler mbx;
    std::string openError;

    explicit Opened(const std::string& bytes) : path(localPath(dir.write("in.mbx", QByteArray::fromStdString(bytes))))
    {
        mbx.SetFileName(path);
        // A failed opening is kept as text rather than thrown, so a test can go on to look at the
        // state of the reader.
        openError = errorOf([&] { mbx.SetActive(true); });
    }
};

// The current message's text as the extraction reads it: up to the first NUL.
std::string textOf(const TCustomMbxHandler& mbx)
{
    const std::vector<char>& buffer = mbx.MessageText();
    // The buffer is usually longer than the text, so the length is taken up to the NUL and bounded
    // by the buffer's size.
    return std::string(buffer.data(), strnlen(buffer.data(), buffer.size()));
}

// Every message a walk hands out, as the extraction walks.
std::vector<std::string> walk(TCustomMbxHandler& mbx)
{
    std::vector<std::string> texts;
    // The end is tested before each step because NextMessage throws once the mailbox has ended; an
    // empty mailbox thus gives no text at all.
    while (!mbx.EndOfMailbox()) {
        texts.push_back(textOf(mbx));
        mbx.NextMessage();
    }
    return texts;
}

void expectClosed(const TCustomMbxHandler& mbx)
{
    EXPECT_FALSE(mbx.Active());
    // A closed reader also reports the end, so a walk over it stops at once instead of throwing.
    EXPECT_TRUE(mbx.EndOfMailbox());
    EXPECT_EQ(errorOf([&] { mbx.MessageCount(); }), "Message file not opened");
    EXPECT_EQ(errorOf([&] { mbx.MessageNumber(); }), "Message file not opened");
}

const std::string InvalidSignature = "Invalid signature in message header";

} // namespace

TEST(MbxHandler, WalksEveryMessageInOrder)
{
    using namespace mbxwriter;
    Opened f(mailbox({message("Subject: one"), "", message("Subject: three")}));
    ASSERT_EQ(f.openError, "(no error)");
    EXPECT_TRUE(f.mbx.Active());
    EXPECT_EQ(f.mbx.MessageCount(), 3);
    EXPECT_EQ(walk(f.mbx), (std::vector<std::string>{message("Subject: one"), "", message("Subject: three")}));
    // The file held no record beyond the last: the mailbox ends, still open.
    EXPECT_TRUE(f.mbx.Active());
    // The last record is number 2 of a count of 3, so here it was the end of the file, not the
    // number, that ended the walk.
    EXPECT_EQ(f.mbx.MessageNumber(), 2);
    EXPECT_EQ(errorOf([&] { f.mbx.NextMessage(); }), "No more message");
}

TEST(MbxHandler, EndsAsSoonAsTheNumberReachesTheCount)
{
    using namespace mbxwriter;
    // The records are numbered from 1 rather than 0, so the third carries the number 3, equal to
    // the count. It is read, as MessageNumber shows, but "c" is never handed out.
    Opened f(fileHeader(3) + record(1, "a") + record(2, "b") + record(3, "c"));
    EXPECT_EQ(walk(f.mbx), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(f.mbx.MessageNumber(), 3);
    EXPECT_EQ(errorOf([&] { f.mbx.NextMessage(); }), "No more message");
}

TEST(MbxHandler, EmptyMailboxesOpenAtTheirEnd)
{
    using namespace mbxwriter;
    // A count of zero or less ends the mailbox without reading the record behind it, and
    // MessageCount gives the number back as it is stored.
    for (const std::int32_t count : {0, -1, INT32_MIN}) {
        Opened f(fileHeader(count) + record(0, "never read"));
        EXPECT_EQ(f.openError, "(no error)") << count;
        EXPECT_TRUE(f.mbx.Active());
        EXPECT_TRUE(f.mbx.EndOfMailbox());
        EXPECT_EQ(f.mbx.MessageCount(), count);
        EXPECT_EQ(errorOf([&] { f.mbx.NextMessage(); }), "No more message");
    }
    // A count with no record behind it.
    Opened f(fileHeader(5));
    EXPECT_EQ(f.openError, "(no error)");
    EXPECT_TRUE(f.mbx.EndOfMailbox());
}

TEST(MbxHandler, RefusesBadFilesAndStaysClosed)
{
    using namespace mbxwriter;
    const std::string valid = record(0, "Subject: x\r\n");
    // A file that does not start with JMF6 is no mailbox; a fault after that gives the signature
    // error, whether the signature, the size or the length is wrong. A record's size includes its
    // 16 header bytes, so 15 is too small, and INT32_MAX must be refused before a buffer is made
    // for it.
    const struct {
        const char* name;
        std::string bytes;
        std::string error;
    } cases[] = {
        {"empty file", "", "Not an EMail file"},
        {"three bytes", "JMF", "Not an EMail file"},
        {"lower case", fileHeader(1, "jmf6") + valid, "Not an EMail file"},
        {"other signature", fileHeader(1, "JMF5") + valid, "Not an EMail file"},
        {"file header cut", fileHeader(1).substr(0, 40), InvalidSignature},
        {"signature only", "JMF6", InvalidSignature},
        {"record signature", fileHeader(1) + recordHeader(0, 17, 0x007F007F) + "x", InvalidSignature},
        {"record size 0", fileHeader(1) + recordHeader(0, 0) + "x", InvalidSignature},
        {"record size 15", fileHeader(1) + recordHeader(0, 15) + "x", InvalidSignature},
        {"record size negative", fileHeader(1) + recordHeader(0, -16) + "x", InvalidSignature},
        {"record size 2^31-1", fileHeader(1) + recordHeader(0, INT32_MAX) + "x", InvalidSignature},
        {"record header cut", fileHeader(1) + valid.substr(0, 10), InvalidSignature},
        {"record text cut", fileHeader(1) + valid.substr(0, valid.size() - 1), InvalidSignature},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Opened f(c.bytes);
        EXPECT_EQ(f.openError, c.error);
        expectClosed(f.mbx);
        EXPECT_EQ(f.mbx.BufferSize(), 4096u); // nothing allocated for a bad size
    }
}

TEST(MbxHandler, FilesThatCannotBeReadNameThePath)
{
    TempFolder dir;
    for (const QString& path : {dir.path("missing.mbx"), dir.path()}) {
        TMbxHandler mbx;
        mbx.SetFileName(localPath(path));
        EXPECT_EQ(errorOf([&] { mbx.SetActive(true); }), "Cannot open file " + localPath(path));
        expectClosed(mbx);
    }
}

TEST(MbxHandler, DamageAfterTheFirstRecordClosesTheReader)
{
    using namespace mbxwriter;
    const std::string start = fileHeader(3) + record(0, "first message");
    const struct {
        const char* name;
        std::string rest;
    } cases[] = {
        {"second signature", recordHeader(1, 20, 0x12345678) + "abcd"},
        {"second size", recordHeader(1, 15) + "abcd"},
        {"second cut", record(1, "second message").substr(0, 20)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Opened f(start + c.rest);
        // Opening succeeds because only the first record is read by then; the damage shows at the
        // next step.
        ASSERT_EQ(f.openError, "(no error)");
        EXPECT_EQ(textOf(f.mbx), "first message");
        EXPECT_EQ(errorOf([&] { f.mbx.NextMessage(); }), InvalidSignature);
        expectClosed(f.mbx);
        EXPECT_EQ(textOf(f.mbx), ""); // the first message is not handed out again
        // The reader has closed itself, so a second try reports that state and not the damage
        // again.
        EXPECT_EQ(errorOf([&] { f.mbx.NextMessage(); }), "Message file not opened");
    }
}

TEST(MbxHandler, BufferGrowsInStepsAndNeverShrinks)
{
    using namespace mbxwriter;
    // Record sizes count the 16 header bytes.
    const struct {
        std::size_t recordSize;
        std::size_t bufferSize;
    } steps[] = {{4095, 4096}, {4096, 8192}, {8191, 8192}, {8192, 12288}, {100, 12288}, {16, 12288}};
    std::vector<std::string> texts;
    for (const auto& s : steps)
        texts.emplace_back(s.recordSize - 16, char('a' + texts.size()));
    Opened f(mailbox(texts));
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(f.mbx.BufferSize(), steps[i].bufferSize) << i;
        EXPECT_EQ(f.mbx.MessageText().size(), steps[i].bufferSize) << i;
        // A short text after a long one ends at its own end, not the old one's.
        EXPECT_EQ(textOf(f.mbx), texts[i]) << i;
        if (i + 1 < std::size(steps))
            f.mbx.NextMessage();
    }
}

TEST(MbxHandler, ActiveOpensOnceAndReopensFromTheStart)
{
    using namespace mbxwriter;
    Opened f(mailbox({"a", "b", "c"}));
    f.mbx.NextMessage();
    f.mbx.SetActive(true); // already open: nothing happens
    EXPECT_EQ(textOf(f.mbx), "b");
    f.mbx.SetActive(false);
    expectClosed(f.mbx);
    EXPECT_EQ(errorOf([&] { f.mbx.NextMessage(); }), "Message file not opened");
    // The file name survives the closing, so no new SetFileName is needed, and reading starts
    // again at the first record.
    f.mbx.SetActive(true);
    EXPECT_EQ(textOf(f.mbx), "a");
}

TEST(MbxHandler, ReadsRecordsAppendedWhileOpen)
{
    using namespace mbxwriter;
    // The program that keeps the mailbox may write it while it is read.
    Opened f(fileHeader(3) + record(0, "a"));
    {
        // The inner block closes the writer, and so flushes the record, before the reader moves
        // on. The reader must not rely on the file's length at opening, or this record would look
        // cut off.
        std::ofstream writer(f.path, std::ios::binary | std::ios::app);
        writer << record(1, std::string(10000, 'b'));
    }
    f.mbx.NextMessage();
    EXPECT_EQ(textOf(f.mbx), std::string(10000, 'b'));
}
