#pragma once

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

#include "lists/bounces.h"

// The text of delivery reports, below the MIME structure (bounces.cpp walks
// that): the fields of a message/delivery-status part (RFC 3464), the fixed
// forms in which the common mail systems name the addresses they could not
// deliver to, and the rules that make hard or soft of what they say.
namespace bounces::forms {

// One recipient as a report names it.
struct Recipient {
    QString address; // an addr-spec, or empty when the report gives none
    QString action;  // "failed", "delayed"… in lower case; empty in a text form
    QString status;  // the Status field ("5.1.1"); empty in a text form
    QString text;    // the Diagnostic-Code, or a text form's lines about the address
};

// The per-recipient groups of a delivery-status body: each group after the
// first (the message's own fields) with a Final-Recipient or
// Original-Recipient; the address is the original one when it is an
// addr-spec, else the final one.
QList<Recipient> deliveryStatus(QStringView body);

// The recipients of a known mail system's text form (qmail's and Postfix's
// "<address>:" blocks, the indented addresses below Exim's, Sendmail's,
// Gmail's and Exchange's lead lines), the text about each with them, and
// whether the form's own words call the failure permanent or temporary.
// Only the text before the copy of the returned message counts.
struct TextForm {
    QList<Recipient> recipients;
    std::optional<Kind> wording;
    // The notice's own text (before the copy), for a status when a
    // recipient's lines hold none.
    QString notice;
};
TextForm textForm(QStringView body);

// Where a notice's copy of the returned message begins ("--- Below this line
// is a copy of the message.", "------ This is a copy of the message…"), or -1.
qsizetype copyStart(QStringView body);

// The status a text holds: its first enhanced status code (RFC 3463), else
// its first SMTP reply code of 4xx or 5xx, else empty.
QString statusIn(QStringView text);

// Hard or soft for a recipient: a delay or a full mailbox is soft; else the
// class of the Status field, else of the status in the text, else
// fallback. None for an address the report says was delivered (or relayed,
// expanded) and when nothing tells.
std::optional<Kind> kindOf(const Recipient& recipient, std::optional<Kind> fallback);

// The recipient this program's List-Unsubscribe header names
// ("<mailto:sender?subject=UNSUBSCRIBE%20recipient>"), or empty.
QString listUnsubscribeRecipient(QStringView headerValue);

// A text in one line of at most max characters: runs of blanks, tabs and
// line breaks as one blank.
QString oneLine(QStringView text, qsizetype max);

} // namespace bounces::forms
