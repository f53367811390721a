#pragma once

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
    // The file's addresses; a missing file holds none. A file that cannot
    // be read throws AppError (fileio::readFile).
    static Suppression read(const QString& fileName = defaultFileName());
    // Writes every address, in order, each followed by CR LF.
    void write(const QString& fileName = defaultFileName()) const;

    bool contains(QStringView address) const { return m_keys.contains(key(address)); }
    bool isEmpty() const { return m_addresses.isEmpty(); }
    // In the order they were added, each once.
    const QStringList& addresses() const { return m_addresses; }
    // Adds the addresses not held yet.
    void add(const QStringList& addresses);

    // What two addresses share when they are the same.
    static QString key(QStringView address);

private:
    QStringList m_addresses;
    QSet<QString> m_keys;
};
