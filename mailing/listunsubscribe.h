#pragma once

#include <QString>
#include <QStringList>

// The List-Unsubscribe header of each message (RFC 2369), so that a
// reader's mail program offers to leave the list: a mailto URL (RFC 6068)
// whose subject "UNSUBSCRIBE address" names the recipient, which the
// "Remove Unsubscribed" command reads back from the mailbox; and, when
// the user has a web page for it, an https URL with one-click unsubscribe
// (RFC 8058).
namespace listunsubscribe {

// What the user set up.
struct Options {
    bool addHeader = true;
    // "{address}" in it stands for the recipient; empty: mailto only.
    QString urlTemplate;
};

// Why a URL template cannot go into the header; empty when it can (and
// when it is empty).
QString urlProblem(const QString& urlTemplate);

// The header lines for one message, as the client sends them (folded
// between the two URLs): none when the header is turned off or neither URL
// can be made. From is the From field's value, recipient the list entry.
// A URL template with a problem is left out, and so is a URL that would
// take its line past 998 characters.
QStringList headerLines(const Options& options, const QString& from, const QString& recipient);

} // namespace listunsubscribe
