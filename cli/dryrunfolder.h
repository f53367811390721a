#pragma once

#include "transport/capturesocket.h"

#include <QString>

// Where a dry run puts its messages: DIR/NNNNNN-ADDRESS.eml with the bytes
// that would have followed DATA, and DIR/NNNNNN-ADDRESS.envelope with the
// MAIL FROM and RCPT TO commands on one line; NNNNNN counts the messages
// from 000001 in the order they were made, and the address keeps letters,
// digits and ".@+-", anything else becoming "_". Files of an earlier dry
// run of the same names are replaced.
class DryRunFolder {
public:
    explicit DryRunFolder(QString path) : m_path(std::move(path)) {}

    // Creates the folder when it is missing; empty when it can be used, else why not.
    QString prepare() const;
    // Writes one message; false when it could not be written (said on stderr).
    bool write(const CaptureSocket::Message& message);
    bool allWritten() const { return m_allWritten; }

    static QString fileNameSafe(const QString& address);

private:
    QString m_path;
    int m_written = 0;
    bool m_allWritten = true;
};
