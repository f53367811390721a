#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

// The addresses that must get no more mail: those that asked to leave the
// list and those that bounced. They are kept in a file of the program's
// data folder, in UTF-8, one entry a line: the address, then, each after a
// tab, why (reason), since when (date, yyyy-MM-dd) and what showed it
// (evidence: a status and a short diagnostic). A line of a bare address,
// as files before the reasons hold, is an entry without them; so that no
// later Extract, Load or send run brings any of them back.
//
// Two addresses are the same when they are equal after blanks at either end
// are dropped and letter case is ignored in the whole address (Unicode case
// folding). The local part may be case-sensitive in principle, but no
// common provider tells such addresses apart, and matching too much only
// keeps someone off the list who asked to leave.
class Suppression {
public:
    // The reasons the program writes.
    static const QString kUnsubscribed; // "unsubscribed"
    static const QString kBouncedHard;  // "bounced hard"
    static const QString kBouncedSoft;  // "bounced soft ×3"
    static const QString kAddedByHand;  // "added by hand"

    struct Entry {
        QString address;
        QString reason;   // empty for a line of a bare address
        QString date;     // yyyy-MM-dd, or empty
        QString evidence; // a status and a short diagnostic, or empty
    };

    Suppression() = default;
    // The addresses given, empty ones left out, without reasons.
    explicit Suppression(const QStringList& addresses);

    // "suppressed.txt" in the data folder.
    static QString defaultFileName();
    // The file's entries, line by line; a missing file holds none. A line
    // whose address (the line up to its first tab) is no address the client would send to (addrspec::isAddrSpec:
    // a NUL or another control character in it, a blank or "<" or ">"
    // outside quotes, no "@" between other characters) is passed over
    // and kept in junk(); the lines after it count as any other. The file is
    // opened as the data folder's files are (fileio::readDataFile): a
    // symbolic link, a FIFO or a file that cannot be read throws AppError.
    static Suppression read(const QString& fileName = defaultFileName());
    // Writes every entry, in order, each followed by CR LF (a bare address
    // for an entry without a reason), then the lines read() passed over, so
    // that rewriting the file loses nothing.
    void write(const QString& fileName = defaultFileName()) const;

    bool contains(QStringView address) const { return m_keys.contains(key(address)); }
    bool isEmpty() const { return m_addresses.isEmpty(); }
    // In the order they were added, each once.
    const QStringList& addresses() const { return m_addresses; }
    // The same order.
    const QList<Entry>& entries() const { return m_entries; }
    // Adds the addresses not held yet, without reasons.
    void add(const QStringList& addresses);
    // Adds an entry for an address not held yet (an address held keeps the
    // reason it has); false when it was held or is empty. Tabs and line
    // breaks in the reason and the evidence become blanks.
    bool add(const Entry& entry);
    // Adds the addresses not held yet with one reason, evidence and date.
    void add(const QStringList& addresses, const QString& reason, const QString& date);
    // Takes the address's entry out; false when there was none.
    bool remove(QStringView address);

    // What two addresses share when they are the same.
    static QString key(QStringView address);

    // A line of the file that read() passed over.
    struct JunkLine {
        qsizetype number; // from 1
        QString text;
    };
    // In the order of the file.
    const QList<JunkLine>& junk() const { return m_junk; }

private:
    QStringList m_addresses;
    QList<Entry> m_entries;
    QSet<QString> m_keys;
    QList<JunkLine> m_junk;
};
