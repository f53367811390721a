#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Reads a file as lines through a buffer of fixed size (at most BufferSize,
// less for a smaller file), so that no file is ever held whole. A line
// longer than the buffer comes in pieces. The file
// is opened without waiting and only when it is a regular file.
class LineReader {
public:
    static constexpr qsizetype BufferSize = qsizetype(1) << 20;
    static constexpr qsizetype MinBufferSize = 4096;

    // Opens path; MbxException "Cannot open file %s" (": not a regular file"
    // for a FIFO, a device or a folder) when it cannot be read. With
    // missingIsEmpty a file that is gone reads as empty (a Maildir's file
    // that its mail client moved meanwhile).
    explicit LineReader(const QString& path, bool missingIsEmpty = false);
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // Whether the file was gone (only with missingIsEmpty).
    bool missing() const { return m_missing; }
    // The first bytes of the file, at most size of them.
    QByteArrayView peek(qsizetype size);
    // The next piece of a line, its line end included when it has one;
    // false at the end of the file. startsLine tells a line's first piece.
    bool next(QByteArrayView& piece, bool& startsLine);

private:
    // Reads more behind what is left; false at the end of the file.
    bool fill();

    QString m_path;
    int m_fd = -1;
    QByteArray m_buffer;
    qsizetype m_begin = 0; // what is not handed out yet: [m_begin, m_end)
    qsizetype m_end = 0;
    bool m_atLineStart = true;
    bool m_ended = false;
    bool m_missing = false;
};
