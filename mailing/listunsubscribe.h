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

    bool operator==(const Options&) const = default;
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

// headerLines() for the many messages of one sender and one set of
// options, as a send run has them: what depends on those alone (the
// sender's part of the mailto URL, the template's check) is made once.
class Header {
public:
    Header() = default;
    Header(Options options, QString from);
    bool madeFor(const Options& options, const QString& from) const
    {
        return m_made && from == m_from && options == m_options;
    }
    QStringList lines(const QString& recipient) const;
    // The one-click URL for the recipient, as the header has it but without
    // its angle brackets; empty when the options make none.
    QString oneClickUrl(const QString& recipient) const;

private:
    bool m_made = false;
    Options m_options;
    QString m_from;
    QString m_mailtoStart; // "<mailto:from?subject=UNSUBSCRIBE%20"; empty when the sender has no address
    bool m_oneClick = false;
};

} // namespace listunsubscribe
