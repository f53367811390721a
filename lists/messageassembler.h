#pragma once

#include <QByteArray>
#include <QByteArrayView>

// Gathers one message's text from the lines of a file, in bounded memory
// whatever the file holds: the header block is kept up to MaxHeaderBytes
// (what follows of it is dropped), the whole text up to
// MaxMessageBytes (the rest of the body is dropped). A line may come in
// pieces (a line longer than the reading buffer); only a piece that starts
// a line is looked at for the end of the header block.
class MessageAssembler {
public:
    static constexpr qsizetype MaxHeaderBytes = qsizetype(1) << 20;
    static constexpr qsizetype MaxMessageBytes = qsizetype(16) << 20;

    // Adds a piece of a line, its line end included when it has one.
    void add(QByteArrayView piece, bool startsLine);
    bool isEmpty() const { return m_text.isEmpty() && !m_started; }
    // Marks a message begun, also one that has no line yet.
    void start() { m_started = true; }
    // The text gathered since the last take(), and starts afresh.
    QByteArray take();

private:
    QByteArray m_text;
    qsizetype m_headerBytes = 0;
    bool m_inHeader = true;
    bool m_headerFull = false;
    bool m_started = false;
};

// Whether a piece that starts a line is an empty line (LF or CR LF).
bool isEmptyLine(QByteArrayView line);
