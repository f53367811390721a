/*
 * Checks how server replies are read, on two levels. The parsing functions take one finished line
 * and find its code, its kind, its text and the enhanced status. ReplyReader comes before them: it
 * gathers bytes as they arrive and cuts them into lines, whatever pieces they come in. The tests
 * use no socket; feed() plays the source of the bytes, and nextLine() is then called until it has
 * no whole line left or finds one too long.
 */
#include "transport/replyreader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The continuation flag is the "-" directly after the digits, which says that more lines of the
// same reply follow.
struct CodeCase {
    const char* line;
    int code;
    bool continuation;
};

TEST(ParseReplyCode, ReadsCodeAndKind)
{
    // Blanks and line ends before the code are skipped and one sign is read. In "--" the first
    // dash is that sign and the second, after no digits at all, marks a continuation. A run of
    // twenty nines stops at eight digits instead of overflowing.
    const CodeCase cases[] = {
        {"250 OK", 250, false},
        {"250-first of several", 250, true},
        {"250", 250, false},
        {" \t\r\n354 go ahead", 354, false},
        {"+220 signed", 220, false},
        {"-421 negative", -421, false},
        {"", 0, false},
        {"hello", 0, false},
        {"-", 0, false},
        {"--", 0, true},
        {"99999999999999999999 huge", 99999999, false},
        {"250x", 250, false},
    };
    for (const CodeCase& c : cases) {
        const ReplyCode reply = parseReplyCode(QByteArrayView(c.line));
        EXPECT_EQ(reply.code, c.code) << c.line;
        EXPECT_EQ(reply.continuation, c.continuation) << c.line;
    }
}

// The text after the code, and the enhanced status it begins with only
// when that is one of the reply's own class (RFC 2034).
TEST(ParseReplyCode, FindsTheTextAndItsEnhancedStatus)
{
    // A status needs three numbers, the last two of at most three digits, and a space or the end
    // of the line after them. So "5.123.456" counts, while "5.1.1234" and "5.1.1x" do not. When it
    // does not count, the text still keeps it.
    const struct {
        const char* line;
        const char* text;
        const char* status;
    } cases[] = {
        {"550 5.1.1 <b@test>: Recipient address rejected", "5.1.1 <b@test>: Recipient address rejected", "5.1.1"},
        {"250 2.0.0 Ok: queued as 4Xy", "2.0.0 Ok: queued as 4Xy", "2.0.0"},
        {"451-4.7.1 first line", "4.7.1 first line", "4.7.1"},
        {"452 4.5.3", "4.5.3", "4.5.3"},
        {"554 5.123.456 long subject and detail", "5.123.456 long subject and detail", "5.123.456"},
        {"550 no such user", "no such user", ""},
        {"550 4.1.1 another class", "4.1.1 another class", ""},
        {"354 3.0.0 not a class of its own", "3.0.0 not a class of its own", ""},
        {"550 5.1 too short", "5.1 too short", ""},
        {"550 5.1.1234 detail too long", "5.1.1234 detail too long", ""},
        {"550 5.1.1x", "5.1.1x", ""},
        {"550", "", ""},
        {"hello", "hello", ""},
    };
    for (const auto& c : cases) {
        const QByteArrayView line(c.line);
        const ReplyCode reply = parseReplyCode(line);
        // The offset must lie within the line: it is 3 for a bare "550", which leaves an empty
        // text, and 0 for "hello", which has no code.
        const QByteArrayView text = line.sliced(reply.textAt);
        EXPECT_EQ(text, QByteArrayView(c.text)) << c.line;
        EXPECT_EQ(enhancedStatus(text, reply.code), QByteArrayView(c.status)) << c.line;
    }
}

// Hands over no more than the room the reader offers and returns what receive() reports. Bytes
// that did not fit are not kept; the caller has to offer them again.
int feed(ReplyReader& reader, const QByteArray& bytes)
{
    return reader.receive([&](char* space, int room) {
        const int count = std::min<int>(room, int(bytes.size()));
        std::memcpy(space, bytes.constData(), size_t(count));
        return count;
    });
}

TEST(ReplyReader, CutsLinesAtCrLfOnlyAcrossReads)
{
    ReplyReader reader;
    QByteArray line;
    // The CR at the end may be half of a line end, so the second line must wait until the next
    // read brings its LF.
    feed(reader, "250-a\r\n250 b\nstill b\r");
    ASSERT_EQ(reader.nextLine(line), ReplyReader::Cut::Line);
    EXPECT_EQ(line, "250-a");
    EXPECT_EQ(reader.nextLine(line), ReplyReader::Cut::NeedMore);
    feed(reader, "\n\r\n");
    ASSERT_EQ(reader.nextLine(line), ReplyReader::Cut::Line);
    EXPECT_EQ(line, "250 b\nstill b"); // a bare LF does not end a line
    ASSERT_EQ(reader.nextLine(line), ReplyReader::Cut::Line);
    EXPECT_EQ(line, "");
    EXPECT_EQ(reader.nextLine(line), ReplyReader::Cut::NeedMore);
    // Everything handed out has left the buffer, so the next read has the full room again.
    EXPECT_EQ(reader.length(), 0);
}

TEST(ReplyReader, TheLongestLineFitsAndOneMoreByteDoesNot)
{
    const int longest = ReplyReader::BufferSize - 3; // the line, CR LF and the NUL after them
    {
        ReplyReader reader;
        QByteArray line;
        feed(reader, QByteArray(longest, 'x') + "\r\n");
        ASSERT_EQ(reader.nextLine(line), ReplyReader::Cut::Line);
        EXPECT_EQ(line.size(), longest);
    }
    {
        ReplyReader reader;
        QByteArray line;
        // One byte more makes BufferSize bytes in all, so the final LF finds no room and the full
        // buffer holds no complete line.
        const QByteArray bytes = QByteArray(longest + 1, 'x') + "\r\n";
        const int taken = feed(reader, bytes);
        EXPECT_EQ(taken, ReplyReader::BufferSize - 1); // never more than leaves room for the NUL
        EXPECT_EQ(reader.nextLine(line), ReplyReader::Cut::TooLong);
        // The overlong line stays in the buffer, so there is no room for the rest.
        EXPECT_EQ(feed(reader, bytes.mid(taken)), 0);
    }
}

TEST(ReplyReader, HandsOutANulAsBackslashZero)
{
    ReplyReader reader;
    QByteArray line;
    // The length is given because the literal contains NULs, at the first of which the array would
    // otherwise end.
    feed(reader, QByteArray("250 o\0k\0\r\n250 ok\r\n", 18));
    ASSERT_EQ(reader.nextLine(line), ReplyReader::Cut::Line);
    EXPECT_EQ(line, "250 o\\0k\\0");
    ASSERT_EQ(reader.nextLine(line), ReplyReader::Cut::Line);
    EXPECT_EQ(line, "250 ok");
}

} // namespace
