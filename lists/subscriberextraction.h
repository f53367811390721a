#pragma once

#include "lists/addresslist.h"
#include "lists/framepacer.h"
#include "lists/suppression.h"

#include <QString>

class MailboxReader;

// The extraction of subscriber addresses from a mailbox, over the window
// that shows it (the subject's rule is in mailbox/subscriberparsing.h).

// Ascending, comparing entries byte by byte as unsigned values: upper case
// before lower case, a prefix before the longer entries that begin with it.
void sortAddresses(TAddressList& addresses);

// Of a sorted list, keeps the first of equal entries and drops empty ones.
void removeDuplicates(TAddressList& addresses);

// Drops the entries that suppressed holds and returns how many they were.
qsizetype removeSuppressed(TAddressList& addresses, const Suppression& suppressed);
// "Left out N unsubscribed addresses", for the display.
QString leftOutLine(qsizetype count);

// What the run needs of the window that holds it.
class ExtractionWindow {
public:
    virtual ~ExtractionWindow() = default;
    // Appends a line to the display area; lines reach the widget in its
    // bursts, and all of them by the end of the command.
    virtual void display(const QString& line) = 0;
    // The same, first clearing the area when it holds more than
    // its rolling limit (DisplayArea::appendRolling).
    virtual void displayRolling(const QString& line) = 0;
    virtual void clearAddressList() = 0;
    // The window's list as it stands now: a command that runs while the
    // extraction waits may have replaced its content.
    virtual TAddressList& addressList() = 0;
    // Shows "read/found/count".
    virtual void showProgress(int read, int found, int count) = 0;
    // Lets waiting window messages through.
    virtual void processMessages() = 0;
};

// The run of the Extract command (the main window's extractSubscribers)
// over an open mailbox of any format: the display area is cleared first when it holds
// more than its rolling limit, as a Load clears it, so that what earlier
// commands showed does not pile up; every message's subject, decoded and
// unfolded, is looked at as the line "Subject:" and the text after the colon,
// the addresses found replace the window's list, which is then sorted,
// freed of duplicates and of the addresses that asked to leave (saying how
// many when there were any), and displayed with its total. A reader error ends the
// run where it happens, leaving the addresses found so far as they are.
// The progress is shown after every message, window messages are let
// through when pacer says so.
void runExtraction(MailboxReader& mailbox, ExtractionWindow& window, const Suppression& unsubscribed,
                   FramePacer pacer = FramePacer());
