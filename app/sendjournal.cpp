#include "app/sendjournal.h"

#include "platform/application.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

constexpr char kHeading[] = "skyvane-journal 1";
constexpr char kSending[] = "sending";
constexpr char kComplete[] = "complete";

QByteArray hashOf(const QStringList& parts)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& part : parts) {
        const QByteArray bytes = part.toUtf8();
        // Each part with its length, so that no two lists of parts hash alike.
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    }
    return hash.result().toHex();
}

// A file name of letters, digits, '.', '-' and '_' only.
QString safeName(const QString& name)
{
    QString safe;
    for (const QChar c : name)
        safe += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('.') || c == QLatin1Char('-')
                    ? c
                    : QLatin1Char('_');
    return safe.isEmpty() ? QStringLiteral("list") : safe;
}

// A last line without its end was cut short when the program ended: it is
// dropped, so that the next line does not join it and the address it holds,
// perhaps cut too, names nobody.
void dropCutLine(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return;
    const QByteArray text = file.readAll();
    if (!text.isEmpty() && !text.endsWith('\n'))
        file.resize(text.lastIndexOf('\n') + 1);
}

} // namespace

QString SendJournal::pathFor(const JournalKey& key)
{
    QStringList message = {key.from, key.subject, QString::number(key.bodyRows.size())};
    message += key.bodyRows;
    message += QString::number(key.attachments.size());
    message += key.attachments;
    const QString name = safeName(QFileInfo(key.listFile).completeBaseName()) + QLatin1Char('-') +
                         QString::fromLatin1(hashOf({key.listFile}).left(8)) + QLatin1Char('-') +
                         QString::fromLatin1(hashOf(message).left(16)) + QStringLiteral(".journal");
    return Application::dataFolder() + QLatin1Char('/') + name;
}

EarlierRun SendJournal::read(const QString& path, QDate today)
{
    EarlierRun earlier;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.readLine().trimmed() != kHeading)
        return earlier;
    QHash<QString, QByteArray> last; // each recipient's last event
    QStringList order;               // the recipients in order of their first event
    bool complete = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        // A line cut short by the end of the program lacks its end or
        // fields; the address it holds may be cut too.
        const QList<QByteArray> fields = line.chopped(1).split('\t');
        if (!line.endsWith('\n') || fields.size() != 3)
            continue;
        if (fields[0] == kComplete) {
            complete = true; // what it sent still counts for the day
            continue;
        }
        const QString address = QUrl::fromPercentEncoding(fields[2]);
        if (!last.contains(address))
            order.append(address);
        last[address] = fields[0];
        if (fields[0] == "sent" &&
            QDateTime::fromString(QString::fromLatin1(fields[1]), Qt::ISODate).toLocalTime().date() == today)
            ++earlier.sentToday;
    }
    if (complete)
        return EarlierRun{false, {}, {}, earlier.sentToday};
    earlier.found = true;
    for (const QString& address : order) {
        if (last[address] == "sent")
            earlier.delivered.insert(address);
        else if (last[address] == kSending || last[address] == "unknown")
            earlier.unknown.append(address);
    }
    return earlier;
}

bool SendJournal::open(const QString& path, bool fresh)
{
    m_file.close();
    m_file.setFileName(path);
    m_error.clear();
    m_sinceSync.invalidate();
    const bool startsEmpty = fresh || !QFileInfo::exists(path);
    if (!startsEmpty)
        dropCutLine(path);
    const QIODevice::OpenMode mode = startsEmpty ? QIODevice::WriteOnly | QIODevice::Truncate
                                                 : QIODevice::WriteOnly | QIODevice::Append;
    if (!m_file.open(mode)) {
        m_error = QStringLiteral("Cannot create file ") + path + QStringLiteral(": ") + m_file.errorString();
        return false;
    }
    if (startsEmpty) {
        m_file.write(QByteArray(kHeading) + '\n');
        m_file.flush();
    }
    return true;
}

bool SendJournal::syncToDisk()
{
    m_sinceSync.start();
#ifdef Q_OS_UNIX
    return ::fdatasync(m_file.handle()) == 0;
#else
    return true;
#endif
}

void SendJournal::markSending(const QString& address)
{
    append(kSending, address);
}

void SendJournal::record(const QString& address, SendOutcome outcome)
{
    append(outcomeName(outcome).toLatin1(), address);
}

void SendJournal::complete()
{
    append(kComplete, QString());
}

void SendJournal::close()
{
    if (m_file.isOpen())
        syncToDisk();
    m_file.close();
}

// One line, handed to the system before the caller goes on, and to the
// disk with it when the last sync is kSyncEveryMs old or more.
void SendJournal::append(const QByteArray& kind, const QString& address)
{
    if (!m_file.isOpen())
        return;
    const QByteArray line = kind + '\t' + m_stamp.now() + '\t' + QUrl::toPercentEncoding(address) + '\n';
    bool written = m_file.write(line) == line.size() && m_file.flush();
    // Handed to the system, the line survives the program's end at any
    // moment; on disk, also a power cut. Syncing every line would cost a
    // fast run half its rate, so lines reach the disk at least every
    // kSyncEveryMs, and a paced run, slower than that, syncs each one.
    if (written && (!m_sinceSync.isValid() || m_sinceSync.elapsed() >= kSyncEveryMs || kind == kComplete))
        written = syncToDisk();
    if (!written && m_error.isEmpty())
        m_error = QStringLiteral("Stream write error: ") + m_file.fileName();
}
