/*
 * Collects the bounces named in a mailbox's messages and turns them into suppression entries and
 * soft-bounce counts. bouncesInFile() opens the mailbox and hands it to bouncesInMailbox(), whose
 * readings are the input of recordBounces(). That one changes both files' contents in memory first
 * and writes them after its loop.
 */
#include "lists/bouncedaddresses.h"

#include "lists/mailboxreader.h"
#include "mailbox/mbxhandler.h"

#include <QScopeGuard>

QList<bounces::Reading> bouncesInMailbox(MailboxReader& mailbox)
{
    QList<bounces::Reading> readings;
    while (const std::optional<QByteArray> text = mailbox.nextText()) {
        bounces::Reading reading = bounces::read(*text);
        if (!reading.bounces.isEmpty())
            readings.append(std::move(reading));
    }
    return readings;
}

QList<bounces::Reading> bouncesInFile(const QString& path)
{
    // A reader of its own; the MBX reader is left closed also after a failure.
    TMbxHandler mbx;
    // Declared before the reader, so it runs after the reader is destroyed and before mbx itself
    // goes.
    const auto close = qScopeGuard([&mbx] { mbx.SetActive(false); });
    MailboxReader mailbox(path, mbx);
    return bouncesInMailbox(mailbox);
}

QString bounceEvidence(const bounces::Bounce& bounce)
{
    return (bounce.status + QLatin1Char(' ') + bounce.diagnostic).trimmed();
}

BounceOutcome recordBounces(const QList<bounces::Reading>& readings, const QString& suppressionFile,
                            const QString& recordFile)
{
    Suppression suppression = Suppression::read(suppressionFile);
    BounceRecord record = BounceRecord::read(recordFile);
    BounceOutcome outcome;
    bool recordChanged = false;
    for (const bounces::Reading& reading : readings) {
        const QDate day = reading.date.isValid() ? reading.date : QDate::currentDate();
        for (const bounces::Bounce& bounce : reading.bounces) {
            // This also finds addresses added earlier in this loop: a second hard bounce of one
            // address adds to leaving again, but not to suppressed or hard.
            if (suppression.contains(bounce.address)) {
                outcome.leaving.append(bounce.address);
                continue;
            }
            const QString evidence = bounceEvidence(bounce);
            const QString date = day.toString(Qt::ISODate);
            if (bounce.kind == bounces::Kind::Hard) {
                suppression.add(Suppression::Entry{bounce.address, Suppression::kBouncedHard, date, evidence});
                outcome.suppressed.append(bounce.address);
                outcome.leaving.append(bounce.address);
                ++outcome.hard;
                // The days are asked before forget() drops them; an address with none leaves the
                // record file unwritten.
                recordChanged = record.days(bounce.address) > 0 || recordChanged;
                record.forget(bounce.address);
                continue;
            }
            recordChanged = true;
            if (record.addSoft(bounce.address, day, evidence) < BounceRecord::kDaysToSuppress) {
                ++outcome.softCounted;
                continue;
            }
            suppression.add(Suppression::Entry{bounce.address, Suppression::kBouncedSoft, date, evidence});
            outcome.suppressed.append(bounce.address);
            outcome.leaving.append(bounce.address);
            record.forget(bounce.address);
        }
    }
    // The suppression file goes first: if writing it throws, the record file still has its old
    // counts.
    if (!outcome.suppressed.isEmpty())
        suppression.write(suppressionFile);
    if (recordChanged)
        record.write(recordFile);
    return outcome;
}
