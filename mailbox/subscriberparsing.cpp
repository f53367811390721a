#include "mailbox/subscriberparsing.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::string_view SubscribeWord = "SUBSCRIBE";
constexpr std::size_t RequestWordAt = 9; // right after "Subject: "

char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiUpper(x) == asciiUpper(y); });
}

// The first CR, LF or NUL from p on, or end. All three lie at or below CR,
// and header lines seldom hold another such byte (a tab): eight bytes at a
// time are checked for one at or below CR, and only those are looked at.
const char* lineEnd(const char* p, const char* end)
{
    constexpr std::uint64_t ones = 0x0101010101010101u;
    constexpr std::uint64_t highBits = 0x8080808080808080u;
    constexpr std::uint64_t aboveCr = ones * ('\r' + 1);
    for (;;) {
        while (std::endian::native == std::endian::little && end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            // A byte below aboveCr sets its high bit here; a borrow may set
            // more of them, but only in the bytes after it (the higher ones,
            // in a word read little-endian).
            if (const std::uint64_t low = (word - aboveCr) & ~word & highBits) {
                p += std::countr_zero(low) / 8;
                break;
            }
            p += 8;
        }
        while (p < end && static_cast<unsigned char>(*p) > '\r')
            ++p;
        if (p == end || *p == '\r' || *p == '\n' || *p == '\0')
            return p;
        ++p;
    }
}

// The address of a subject line that carries word right after "Subject: ".
std::optional<std::string_view> requestAddress(std::string_view subjectLine, std::string_view word)
{
    if (subjectLine.substr(std::min(RequestWordAt, subjectLine.size()), word.size()) != word)
        return std::nullopt;
    const std::size_t blank = subjectLine.rfind(' ');
    const std::string_view address = blank == std::string_view::npos ? subjectLine : subjectLine.substr(blank + 1);
    return address.substr(0, MaxSubscriberAddressLength);
}

SubscriberLookup lookUpRequest(const std::vector<char>& text, MessageLineList& lines, std::string_view word)
{
    fillMessageLines(text, lines);
    const int subject = FindHeaderLine(lines, "SUBJECT");
    if (subject == -1)
        return {};
    return {true, requestAddress(lines[std::size_t(subject)], word)};
}

} // namespace

void fillMessageLines(const std::vector<char>& text, MessageLineList& lines)
{
    lines.clear();
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && *p != '\0') {
        const char* const start = p;
        p = lineEnd(p, end);
        lines.emplace_back(start, std::size_t(p - start));
        if (p == end || *p == '\0')
            break;
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
            ++p;
        ++p;
        if (lines.back().empty()) // the header block ends here
            break;
    }
}

int FindHeaderLine(const MessageLineList& lines, std::string_view name)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty())
            return -1;
        // The name holds no colon, so the one right after it is the line's first.
        if (line.size() > name.size() && line[name.size()] == ':'
            && equalIgnoringAsciiCase(line.substr(0, name.size()), name))
            return int(i);
    }
    return -1;
}

std::optional<std::string_view> subscriberAddress(std::string_view subjectLine)
{
    return requestAddress(subjectLine, SubscribeWord);
}

SubscriberLookup lookUpSubscriber(const std::vector<char>& text, MessageLineList& lines)
{
    return lookUpRequest(text, lines, SubscribeWord);
}
