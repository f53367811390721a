#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

// The addresses that asked to leave the list. They are kept in a file of
// the program's data folder, one address a line in UTF-8, so that no later
// Extract, Load or send run brings them back.
//
// Two addresses are the same when they are equal after blanks at either end
// are dropped and letter case is ignored in the whole address (Unicode case
// folding). The local part may be case-sensitive in principle, but no
// common provider tells such addresses apart, and matching too much only
// keeps someone off the list who asked to leave.
class Suppression {
public:
    Suppression() = default;
    // The addresses given, empty ones left out.
    explicit Suppression(const QStringList& addresses);

    // "suppressed.txt" in the data folder.
    static QString defaultFileName();
    // The file's addresses, line by line; a missing file holds none. A line
    // that is no address (a NUL or another control character in it, a blank
    // or "<" or ">" inside, no "@" between other characters) is passed over
    // and kept in junk(); the lines after it count as any other. The file is
    // opened as the data folder's files are (fileio::readDataFile): a
    // symbolic link, a FIFO or a file that cannot be read throws AppError.
    static Suppression read(const QString& fileName = defaultFileName());
    // Writes every address, in order, each followed by CR LF, then the
    // lines read() passed over, so that rewriting the file loses nothing.
    void write(const QString& fileName = defaultFileName()) const;

    bool contains(QStringView address) const { return m_keys.contains(key(address)); }
    bool isEmpty() const { return m_addresses.isEmpty(); }
    // In the order they were added, each once.
    const QStringList& addresses() const { return m_addresses; }
    // Adds the addresses not held yet.
    void add(const QStringList& addresses);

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
    QSet<QString> m_keys;
    QList<JunkLine> m_junk;
};
