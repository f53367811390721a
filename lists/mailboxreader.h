#pragma once

#include "lists/mailmessage.h"

#include <QString>
#include <memory>
#include <optional>

class TCustomMbxHandler;

// Reads the messages of a mailbox, whatever its format, one after the
// other. The format is found from the content, never from the name:
//   MBX      a file that starts with "JMF6", read by the MBX reader as it is
//   mbox     a file that starts with "From " (RFC 4155), or an empty file:
//            each message begins with a line "From "; ">From ", ">>From "
//            … lose one ">" (mboxrd, which also reads mboxo's quoting right)
//   Maildir  a folder with cur/ or new/: the files of both, in name order
//   .eml     a file that starts with a header line: one message
// Nothing is ever written, renamed or moved. A file is read as a stream, in
// a fixed buffer, never whole; each message is gathered within the bounds
// of MessageAssembler (header block and text) before GMime parses it, and
// MailMessage bounds the walk of its MIME tree.
//
// Failures are MbxException with the texts the user reads: "Cannot open
// file %s" (with a reason when it is not a regular file or folder), "Not an
// EMail file", and the MBX reader's own.
class MailboxReader {
public:
    enum class Format { Mbx, Mbox, Maildir, Eml };

    // Opens path and finds its format. An MBX file is read through mbx,
    // which this activates; the caller deactivates it (also after a failure).
    MailboxReader(const QString& path, TCustomMbxHandler& mbx);
    ~MailboxReader();
    MailboxReader(const MailboxReader&) = delete;
    MailboxReader& operator=(const MailboxReader&) = delete;

    Format format() const { return m_format; }
    // The next message, nullopt after the last.
    std::optional<MailMessage> next();
    // The next message's text as the parser gets it, nullopt after the last.
    std::optional<QByteArray> nextText();
    // How many messages the mailbox holds: the MBX header's count, the
    // files of a Maildir, 1 for a .eml; for an mbox, which says nothing in
    // advance, the messages read so far.
    int messageCount() const;

    class Source;

private:
    Format m_format;
    std::unique_ptr<Source> m_source;
};
