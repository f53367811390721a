#include "lists/messageassembler.h"

#include <algorithm>

bool isEmptyLine(QByteArrayView line)
{
    return line == "\n" || line == "\r\n";
}

void MessageAssembler::add(QByteArrayView piece, bool startsLine)
{
    m_started = true;
    if (m_inHeader) {
        if (startsLine && isEmptyLine(piece)) {
            m_inHeader = false;
        } else {
            // Past the bound the rest of the header block is dropped: the
            // headers that matter come first, and GMime never sees a header
            // block it would have to hold whole.
            if (m_headerBytes + piece.size() > MaxHeaderBytes)
                m_headerFull = true;
            if (m_headerFull)
                return;
            m_headerBytes += piece.size();
        }
    }
    const qsizetype room = MaxMessageBytes - m_text.size();
    if (room > 0)
        m_text.append(piece.first(std::min(room, piece.size())));
}

QByteArray MessageAssembler::take()
{
    QByteArray text = std::move(m_text);
    m_text = QByteArray();
    m_headerBytes = 0;
    m_inHeader = true;
    m_headerFull = false;
    m_started = false;
    return text;
}
