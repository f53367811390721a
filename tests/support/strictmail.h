#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <ostream>

namespace testsupport {

// An attachment part as the parser decodes it.
struct StrictAttachment {
    QString fileName, contentType;
    bool operator==(const StrictAttachment&) const = default;
};
void PrintTo(const StrictAttachment& attachment, std::ostream* os);

// A message as a strict standard parser reads it (strict_mail_check.py:
// Python's email package with policy=email.policy.strict).

struct StrictMail {
    QStringList defects; // empty when the message parsed cleanly
    QString subject, fromName, fromAddress, toAddress;
    QString body;           // the text part decoded, its line ends as "\n"
    QString html;           // the HTML part decoded, its line ends as "\n" ("" without one)
    QStringList htmlErrors; // what an HTML5 parser (html5lib) finds wrong in it
    QStringList structure;  // the content type of the message and of each part, in order
    QList<StrictAttachment> attachments;
};

StrictMail strictlyParsed(const QByteArray& message);

// What an HTML5 parser (html5lib, as a browser reads it) finds wrong in an
// HTML document in UTF-8: empty when it parsed without an error.
QStringList html5Errors(const QByteArray& html);

} // namespace testsupport
