#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

class MailboxReader;
class MailMessage;

// Remove Unsubscribed, below any window: the requests to leave the list in
// a mailbox, as people write them.
//
// A request is a message whose subject, decoded (RFC 2047) and unfolded,
// has the word UNSUBSCRIBE, in any letter case, as its first word, after
// any number of "Re:", "AW:" or "Fwd:" prefixes. Its address is the first
// addr-spec after the word, bare or in angle brackets, whatever else
// follows ("UNSUBSCRIBE <a@example.org> please"); when the subject names
// none, the sender's, the From address (a bare "unsubscribe" reply). Only
// an addr-spec (platform/addrspec) is ever used.

// The address the subject names: nullopt when it is no request, "" when it
// is one that names no address.
std::optional<QString> subjectUnsubscribeAddress(QStringView subject);

// The address of a message's request: nullopt when it is no request, ""
// when neither its subject nor its From gives an addr-spec.
std::optional<QString> unsubscribeAddress(const MailMessage& message);

struct UnsubscribeRequests {
    QStringList addresses;  // in mailbox order, repeats kept
    int withoutAddress = 0; // requests that gave no addr-spec
};

// Every request of an open mailbox, read to its end in one walk.
UnsubscribeRequests unsubscribeRequests(MailboxReader& mailbox);

// "3 requests without an address, not used", for the display.
QString withoutAddressLine(int count);

// Adds the addresses to the suppression file of the data folder, which keeps
// them off every later list; AppError when it cannot be read or written.
void recordUnsubscribed(const QStringList& addresses);
