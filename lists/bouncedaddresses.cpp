#include "lists/bouncedaddresses.h"

#include "mailbox/mbxhandler.h"
#include "platform/error.h"
#include "platform/fileio.h"

#include <QFile>
#include <QFileInfo>

QList<bounces::Reading> bouncesInMailbox(TCustomMbxHandler& mbx)
{
    QList<bounces::Reading> readings;
    while (!mbx.EndOfMailbox()) {
        const std::vector<char>& text = mbx.MessageText();
        // The text ends at its first NUL (the buffer's end marker).
        const auto end = std::find(text.begin(), text.end(), '\0');
        bounces::Reading reading = bounces::read(QByteArrayView(text.data(), end - text.begin()));
        if (!reading.bounces.isEmpty())
            readings.append(std::move(reading));
        mbx.NextMessage();
    }
    return readings;
}

QList<bounces::Reading> bouncesInFile(const QString& path)
{
    // A FIFO or a device would block the open, and a folder holds no message.
    if (!QFileInfo(path).isFile())
        throw AppError(withFileName("Cannot open file %s", path) + QStringLiteral(": not a regular file"));
    QFile probe(path);
    QByteArray start;
    if (probe.open(QIODevice::ReadOnly))
        start = probe.read(4);
    probe.close();
    if (start == "JMF6") {
        TMbxHandler mbx;
        mbx.SetFileName(QFile::encodeName(path).toStdString());
        mbx.SetActive(true);
        QList<bounces::Reading> readings = bouncesInMailbox(mbx);
        mbx.SetActive(false);
        return readings;
    }
    bounces::Reading reading = bounces::read(fileio::readFile(path, fileio::kMaxListFileSize));
    if (reading.bounces.isEmpty())
        return {};
    return {reading};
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
    if (!outcome.suppressed.isEmpty())
        suppression.write(suppressionFile);
    if (recordChanged)
        record.write(recordFile);
    return outcome;
}
