#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A file in the Windows initialisation layout: "[Section]" lines, then
// "key=value" lines. Section and key names compare without regard to ASCII
// letter case; values are bytes, read back as they were written. Writing a
// key keeps every other line of the file as it was and saves the file at
// once (atomically), as the program's settings and recent-files lists expect.
class IniFile {
public:
    // Reads the file now; a missing or unreadable file reads as empty.
    explicit IniFile(const QString& path);

    const QString& fileName() const { return m_path; }

    QByteArray readString(const QByteArray& section, const QByteArray& key,
                          const QByteArray& defaultValue) const;
    // A missing key or a value that is not a decimal number gives the default.
    int readInteger(const QByteArray& section, const QByteArray& key, int defaultValue) const;

    // Throws AppError "Unable to write to %s" when the file cannot be saved.
    void writeString(const QByteArray& section, const QByteArray& key, const QByteArray& value);
    void writeInteger(const QByteArray& section, const QByteArray& key, int value);

private:
    struct Position {
        qsizetype sectionLine = -1; // index of the "[Section]" line, -1 when missing
        qsizetype keyLine = -1;     // index of the key's line, -1 when missing
        qsizetype insertAt = -1;    // where a new key of the section goes
    };
    Position find(const QByteArray& section, const QByteArray& key) const;
    void save() const;

    QString m_path;
    QList<QByteArray> m_lines;
};
