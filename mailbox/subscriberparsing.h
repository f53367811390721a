#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// The parsing behind the extraction of subscriber addresses from a mailbox:
// people subscribe with a message whose subject is "SUBSCRIBE" and their
// address. The C++ standard library only, as the reader it works on. (The
// requests to leave are read in lists/unsubscriberequests.h.)

// The current message's lines, as views into the reader's buffer; valid
// until the reader reads the next record. Only the header block is kept
// (the lines up to and including the first empty one): nothing searches
// the body.
using MessageLineList = std::vector<std::string_view>;

// Fills lines from text read up to its first NUL. A line ends at CR, LF or
// CR LF; a line end just before the end of the text starts no empty line.
void fillMessageLines(const std::vector<char>& text, MessageLineList& lines);

// Index of the header line called name (ASCII letter case ignored, the name
// directly followed by its colon), searching only before the first empty
// line; -1 when there is none.
int FindHeaderLine(const MessageLineList& lines, std::string_view name);

// The most characters an address keeps.
constexpr std::size_t MaxSubscriberAddressLength = 255;

// The address of a subject line that carries "SUBSCRIBE" right after
// "Subject: ", that is at characters 10 to 18: the text after the line's
// last blank, at most 255 characters (the whole line when it has no
// blank). Nothing else: no trimming, no unquoting; a tab is no separator.
std::optional<std::string_view> subscriberAddress(std::string_view subjectLine);

// What one message gives the extraction: whether it has a Subject line
// and, when that subject subscribes, the address (a view into the text).
struct SubscriberLookup {
    bool subjectFound = false;
    std::optional<std::string_view> address;
};

// Fills lines from the message text and looks at its Subject line.
SubscriberLookup lookUpSubscriber(const std::vector<char>& text, MessageLineList& lines);
