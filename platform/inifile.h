#pragma once

#include "textcodec.h"

#include <QString>
#include <QStringList>

// A file in the Windows initialisation layout: "[Section]" lines, then
// "key=value" lines. Section and key names compare without regard to letter
// case; of two equal keys in a section the first one counts. Writing a key
// keeps every other line of the file as it was and saves the file at once
// (atomically), as the program's settings and recent-files lists expect.
// The file is text read and written by the rule of textcodec.
class IniFile {
public:
    // The largest file read; a larger one reads as empty. Settings files
    // hold a few hundred bytes.
    static constexpr qsizetype kMaxSize = 16 << 20;

    // Reads the file now; a missing or unreadable file reads as empty.
    explicit IniFile(const QString& path);

    const QString& fileName() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue) const;
    // A missing key or a value that is not a decimal number gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;

    // A section, key or value holding CR, LF or NUL would add lines, keys or
    // sections to the file: it is refused, false is returned and the file
    // keeps what it held. Throws AppError "Unable to write to %s" when the
    // file cannot be saved.
    bool writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);

private:
    struct Position {
        qsizetype sectionLine = -1; // index of the "[Section]" line, -1 when missing
        qsizetype keyLine = -1;     // index of the key's line, -1 when missing
        qsizetype insertAt = -1;    // where a new key of the section goes
    };
    Position find(const QString& section, const QString& key) const;
    void save() const;

    QString m_path;
    QStringList m_lines;
    textcodec::TextEncoding m_encoding = textcodec::TextEncoding::Utf8;
};
