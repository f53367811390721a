#include "mailing/sendjournal.h"

#include "mailing/linefile.h"
#include "platform/application.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QUrl>
#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Journals named after their list (one per list and message) have the
// first heading; those of a message, the second.
constexpr char kListHeading[] = "skyvane-journal 1";
constexpr char kHeading[] = "skyvane-journal 2";
constexpr char kSending[] = "sending";
constexpr char kComplete[] = "complete";
constexpr char kAssumedSent[] = "assumed-sent";
constexpr char kAssumedUnsent[] = "assumed-unsent";

QByteArray messageHash(const JournalKey& key)
{
    QStringList parts = {key.from, key.subject, QString::number(key.bodyRows.size())};
    parts += key.bodyRows;
    parts += QString::number(key.attachments.size());
    parts += key.attachments;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString& part : std::as_const(parts)) {
        const QByteArray bytes = part.toUtf8();
        // Each part with its length, so that no two lists of parts hash alike.
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    }
    return hash.result().toHex().left(16);
}

// An address as the journal holds it: its UTF-8 with every byte but
// letters, digits and "-._~" percent-encoded, as QUrl::toPercentEncoding
// has always written it, made in one pass for the usual address of ASCII
// alone.
QByteArray journalForm(const QString& address)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray encoded(address.size() * 3, Qt::Uninitialized);
    char* out = encoded.data();
    for (const QChar c : address) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return QUrl::toPercentEncoding(address);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-' || u == '.'
            || u == '_' || u == '~') {
            *out++ = char(u);
        } else {
            *out++ = '%';
            *out++ = kHex[u >> 4];
            *out++ = kHex[u & 0xf];
        }
    }
    encoded.truncate(out - encoded.constData());
    return encoded;
}

} // namespace

QString SendJournal::pathFor(const JournalKey& key)
{
    return Application::dataFolder() + QStringLiteral("/message-") + QString::fromLatin1(messageHash(key))
        + QStringLiteral(".journal");
}

QStringList SendJournal::listNamedPaths(const JournalKey& key)
{
    // LIST-<hash of the list's path>-<hash of the message>.journal
    const QDir folder(Application::dataFolder());
    const QString pattern = QStringLiteral("*-") + QString(8, QLatin1Char('?')) + QLatin1Char('-')
        + QString::fromLatin1(messageHash(key)) + QStringLiteral(".journal");
    QStringList paths;
    // Links and FIFOs too, so that opening them refuses them aloud.
    for (const QString& name : folder.entryList({pattern}, QDir::Files | QDir::System | QDir::Hidden, QDir::Name))
        paths.append(folder.filePath(name));
    return paths;
}

bool SendJournal::anyPresent(const QStringList& paths)
{
    struct stat info {};
    return std::any_of(paths.cbegin(), paths.cend(),
                       [&](const QString& path) { return ::lstat(QFile::encodeName(path).constData(), &info) == 0; });
}

EarlierRun::State EarlierRun::stateOf(const QString& address) const
{
    if (addresses.isEmpty())
        return None;
    const qsizetype index = addresses.indexOf(journalForm(address));
    return index < 0 ? None : states[size_t(index)];
}

QStringList EarlierRun::inState(State state) const
{
    QStringList found;
    for (qsizetype i = 0; i < addresses.size(); ++i)
        if (states[size_t(i)] == state)
            found.append(QString::fromUtf8(QByteArray::fromPercentEncoding(addresses.at(i).toByteArray())));
    return found;
}

qsizetype EarlierRun::count(State state) const
{
    return std::count(states.cbegin(), states.cend(), state);
}

EarlierRun SendJournal::read(const QStringList& paths, qsizetype count,
                             const std::function<QString(qsizetype)>& address)
{
    // The journal holds addresses percent-encoded: each line is looked up
    // as it stands among the list's addresses, encoded alike.
    EarlierRun earlier;
    earlier.addresses.reserve(count, count * 24);
    for (qsizetype i = 0; i < count; ++i) {
        const QString text = address(i);
        if (!text.isNull())
            earlier.addresses.insert(journalForm(text));
    }
    earlier.states.assign(size_t(earlier.addresses.size()), EarlierRun::None);
    QByteArray lastDelivery; // its stamp; they all have one form, so they sort as text

    for (const QString& path : paths) {
        earlier.refusal = linefile::read(path, {kHeading, kListHeading}, [&](QByteArrayView line) {
            const qsizetype kindEnd = line.indexOf('\t');
            const qsizetype stampEnd = kindEnd < 0 ? -1 : line.indexOf('\t', kindEnd + 1);
            if (stampEnd < 0)
                return;
            const qsizetype found = earlier.addresses.indexOf(line.sliced(stampEnd + 1));
            if (found < 0)
                return;
            // A later state replaces an earlier one, but nothing replaces a delivery.
            EarlierRun::State& state = earlier.states[size_t(found)];
            const QByteArrayView kind = line.first(kindEnd);
            if (kind == "sent" || kind == kAssumedSent) {
                const QByteArrayView stamp = line.sliced(kindEnd + 1, stampEnd - kindEnd - 1);
                if (stamp > lastDelivery)
                    lastDelivery = stamp.toByteArray();
                if (state != EarlierRun::Delivered)
                    state = kind == "sent" ? EarlierRun::Delivered : EarlierRun::Assumed;
            } else if (state == EarlierRun::Delivered) {
                return;
            } else if (kind == kSending || kind == "unknown") {
                state = EarlierRun::Unknown;
            } else if (kind == "refused" || kind == "deferred" || kind == kAssumedUnsent) {
                state = EarlierRun::NotDelivered;
            }
        });
        if (!earlier.refusal.isEmpty()) {
            EarlierRun refused;
            refused.refusal = earlier.refusal;
            return refused;
        }
    }
    earlier.unknown = earlier.inState(EarlierRun::Unknown);
    if (!lastDelivery.isEmpty())
        earlier.lastDelivery = QDateTime::fromString(QString::fromLatin1(lastDelivery), Qt::ISODate);
    return earlier;
}

bool SendJournal::open(const QString& path)
{
    close();
    m_path = path;
    m_error = linefile::openToAppend(m_file, path, kHeading);
    m_unsynced = true; // its heading, when it was new
    if (!m_error.isEmpty())
        return false;
    m_sync.start(m_file.handle());
    return true;
}

// In the caller's thread, at once.
bool SendJournal::syncToDisk()
{
    m_unsynced = false;
    return ::fdatasync(m_file.handle()) == 0;
}

void SendJournal::markSending(const QString& address)
{
    append(kSending, address);
}

void SendJournal::record(const QString& address, SendOutcome outcome)
{
    append(outcomeName(outcome).toLatin1(), address);
}

void SendJournal::settleUnknown(const QString& address, bool received)
{
    append(received ? kAssumedSent : kAssumedUnsent, address);
}

void SendJournal::complete()
{
    append(kComplete, QString());
}

void SendJournal::close()
{
    m_sync.stop();
    // A run that completed its list has synced its last line already.
    if (m_file.isOpen() && m_unsynced)
        syncToDisk();
    m_file.close();
}

// One line, handed to the system before the caller goes on, and to the
// disk within kSyncEvery; the end of a list at once.
void SendJournal::append(const QByteArray& kind, const QString& address)
{
    if (!m_file.isOpen())
        return;
    // A recipient's mark and its outcome name the same address: it is
    // encoded once.
    if (address != m_encodedFrom) {
        m_encodedFrom = address;
        m_encoded = journalForm(address);
    }
    const QByteArray& stamp = m_stamp.now();
    QByteArray line;
    line.reserve(kind.size() + stamp.size() + m_encoded.size() + 3);
    line.append(kind).append('\t').append(stamp).append('\t').append(m_encoded).append('\n');
    bool written = m_file.write(line) == line.size() && m_file.flush();
    // Handed to the system, the line survives the program's end at any
    // moment; on disk, also a power cut. Syncing every line would cost a
    // fast run half its rate, so lines reach the disk at least every
    // kSyncEvery, and a paced run, slower than that, syncs each one.
    m_unsynced = true;
    if (written)
        written = kind == kComplete ? syncToDisk() : !m_sync.failed();
    if (written && kind != kComplete)
        m_sync.written();
    if (!written && m_error.isEmpty())
        m_error = QStringLiteral("Stream write error: ") + m_path;
}
