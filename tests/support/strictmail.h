#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testsupport {

// A message as a strict standard parser reads it (strict_mail_check.py:
// Python's email package with policy=email.policy.strict).
struct StrictMail {
    QStringList defects; // empty when the message parsed cleanly
    QString subject, fromName, fromAddress, toAddress;
    QString body;        // the text part decoded, its line ends as "\n"
};

StrictMail strictlyParsed(const QByteArray& message);

} // namespace testsupport
