/*
 * Checks the steps from a raw message to a subscriber's address, each with a table of texts and
 * expected results. The first test cuts a text into header lines, the second finds one header
 * among them, and the third runs the whole lookup. Small helpers turn each text into a
 * zero-terminated buffer and the results into plain strings, so that a failing row can be read.
 */
#include "mailbox/subscriberparsing.h"
#include "tests/support/mbxwriter.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Zero bytes inside text are kept, as the copy goes by the string's length; an empty text gives a
// vector of one zero byte.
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
std::string addressIn(const std::string& text,
                      SubscriberLookup (*lookUp)(const std::vector<char>&, MessageLineList&) = lookUpSubscriber)
{
    MessageLineList lines;
    const std::vector<char> bytes = buffer(text);
    const SubscriberLookup found = lookUp(bytes, lines);
    // Asked first, so that a missing subject is told apart from a missing address. An address that
    // is there but empty comes back as an empty string.
    if (!found.subjectFound)
        return "(no subject)";
    return found.address ? std::string(*found.address) : "(no address)";
}

} // namespace

TEST(SubscriberParsing, SplitsTheHeaderBlockIntoLines)
{
    using V = std::vector<std::string>;
    // LF CR is two line ends: in a, LF, CR, b the CR closes an empty line, which is kept as the
    // last entry and makes b body. A zero byte ends the text, hence the explicit lengths. 0x8D and
    // 0x8A are CR and LF with the high bit set and must stay ordinary bytes.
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
        // Lines longer than a word, with their ends and the other bytes at
        // or below CR (tab, VT, FF) and bytes above 0x7F at every place.
        {"Received: from a\tb\x0b\x0c by c\r\nX: 1234567\r\n", V{"Received: from a\tb\x0b\x0c by c", "X: 1234567"}},
        {"12345678\r12345678\n1234567\r\n123456789", V{"12345678", "12345678", "1234567", "123456789"}},
        {"\x8d\x8a\x80\xff\x0e\x0f\x8d\x8a\x8d\r\x8a", V{"\x8d\x8a\x80\xff\x0e\x0f\x8d\x8a\x8d", "\x8a"}},
        {std::string("Subject: SUBSCRIBE a@x\0\r\nmore", 29), V{"Subject: SUBSCRIBE a@x"}},
        {"Subject: SUBSCRIBE a@x\r\n\r\n", V{"Subject: SUBSCRIBE a@x", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(linesOf(c.text), c.lines) << c.text;
}

TEST(SubscriberParsing, FindsTheHeaderBeforeTheFirstEmptyLine)
{
    // The index counts from 0. The name must start the line and its colon must follow at once, so
    // a blank before the colon, a prefix or a folded line is no match.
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
        {"Subject:", 0},
        {"Subjects: x", -1},
        {"Subjec: x\r\nSubject", -1},
    };
    for (const auto& c : cases) {
        MessageLineList lines;
        const std::vector<char> bytes = buffer(c.text);
        fillMessageLines(bytes, lines);
        EXPECT_EQ(FindHeaderLine(lines, "subject"), c.index) << c.text;
    }
}

TEST(SubscriberParsing, TakesTheLastWordOfASubscribeSubject)
{
    using mbxwriter::message;
    const std::string long300(300, 'x');
    // SUBSCRIBE must stand, in capitals, exactly one character after the colon, whatever that
    // character is; a second blank shifts it out of place. The address is then all that follows
    // the line's last space: a trailing space leaves it empty, a tab does not divide, and a line
    // without a space is taken whole.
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
