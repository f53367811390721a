#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "lists/bouncerecord.h"
#include "lists/bounces.h"
#include "lists/suppression.h"

class MailboxReader;

// Remove Bounced, below any window: the delivery reports of a mailbox, and
// what they make of the addresses.

// The readings of every message of a mailbox, read to its end; only those
// that name a bounce are kept.
QList<bounces::Reading> bouncesInMailbox(MailboxReader& mailbox);
// The same for a mailbox of any format the reader takes (MBX, mbox,
// Maildir, .eml). MbxException or AppError when it cannot be read.
QList<bounces::Reading> bouncesInFile(const QString& path);

// What recordBounces() did.
struct BounceOutcome {
    QStringList suppressed; // joined the suppression file now, in the order met
    QStringList leaving;    // those and the bounced addresses suppressed before: off the list
    int hard = 0;           // of those, for a hard bounce
    int softCounted = 0;    // soft bounces counted and not (yet) enough to suppress
};

// Hard bounces join the suppression file at once ("bounced hard", the
// bounce's day, its status and diagnostic); soft ones are counted in the
// bounce record, and an address that has bounced softly on
// BounceRecord::kDaysToSuppress different days joins it as "bounced soft
// ×3". An address already suppressed keeps its entry. A message without a
// date counts for today. AppError when a file cannot be read or written.
BounceOutcome recordBounces(const QList<bounces::Reading>& readings,
                            const QString& suppressionFile = Suppression::defaultFileName(),
                            const QString& recordFile = BounceRecord::defaultFileName());

// The line of evidence for a bounce: "5.1.1 diagnostic".
QString bounceEvidence(const bounces::Bounce& bounce);
