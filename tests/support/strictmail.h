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
    QString body;        // the text part decoded, its line ends as "\n"
    QList<StrictAttachment> attachments;
};

StrictMail strictlyParsed(const QByteArray& message);

} // namespace testsupport
