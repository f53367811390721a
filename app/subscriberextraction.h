#pragma once

#include "app/addresslist.h"

#include <QStringList>
#include <optional>
#include <string_view>
#include <vector>

class TCustomMbxHandler;

// The extraction of subscriber addresses from a mailbox: people subscribe
// with a message whose subject is "SUBSCRIBE" and their address.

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

// The address of a subject line that carries "SUBSCRIBE" right after
// "Subject: ", that is at characters 10 to 18: the text after the line's
// last blank, at most 255 characters (the whole line when it has no
// blank). Nothing else: no trimming, no unquoting; a tab is no separator.
std::optional<std::string_view> subscriberAddress(std::string_view subjectLine);

// Ascending, comparing entries byte by byte as unsigned values: upper case
// before lower case, a prefix before the longer entries that begin with it.
void sortAddresses(TAddressList& addresses);

// Of a sorted list, keeps the first of equal entries and drops empty ones.
void removeDuplicates(TAddressList& addresses);

// What the run needs of the window that holds it.
class ExtractionWindow {
public:
    virtual ~ExtractionWindow() = default;
    virtual void display(const QStringList& lines) = 0;
    virtual void clearAddressList() = 0;
    // The window's list as it stands now: a command that runs while the
    // extraction waits may have replaced its content.
    virtual TAddressList& addressList() = 0;
    // Shows "read/found/count" and lets waiting window messages through.
    virtual void showProgress(int read, int found, int count) = 0;
};

// The run of the Extract command (the main window's ExtractSubscribers)
// over an open mailbox: every message's Subject line is looked at,
// the addresses found replace the window's list, which is then sorted,
// freed of duplicates and displayed with its total. A reader error ends the
// run where it happens, leaving the addresses found so far as they are.
void runExtraction(TCustomMbxHandler& mbx, MessageLineList& lines, ExtractionWindow& window);
