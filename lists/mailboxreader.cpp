#include "lists/mailboxreader.h"

#include "lists/linereader.h"
#include "lists/messageassembler.h"
#include "mailbox/mbxhandler.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <cstring>

class MailboxReader::Source {
public:
    virtual ~Source() = default;
    virtual std::optional<QByteArray> nextText() = 0;
    virtual int count() const = 0;
};

namespace {

constexpr QByteArrayView FromLine = "From ";

// ">From ", ">>From " …: a body line that mboxrd (or mboxo) quoted.
bool isQuotedFromLine(QByteArrayView line)
{
    qsizetype quotes = 0;
    while (quotes < line.size() && line[quotes] == '>')
        ++quotes;
    return quotes > 0 && line.sliced(quotes).startsWith(FromLine);
}

// The lines of a whole text through an assembler: an MBX record's.
QByteArray assembled(QByteArrayView text)
{
    MessageAssembler message;
    while (!text.isEmpty()) {
        const qsizetype newline = text.indexOf('\n');
        const qsizetype size = newline < 0 ? text.size() : newline + 1;
        message.add(text.first(size), true);
        text = text.sliced(size);
    }
    return message.take();
}

// An MBX file, through the reader the caller gave.
class MbxSource : public MailboxReader::Source {
public:
    MbxSource(const QString& path, TCustomMbxHandler& mbx) : m_mbx(mbx)
    {
        m_mbx.SetFileName(QFile::encodeName(path).toStdString());
        m_mbx.SetActive(true);
    }
    std::optional<QByteArray> nextText() override
    {
        // The record handed out last is left only now, so that a damaged
        // record after it fails after its message was used. A reader closed
        // meanwhile (the window closing) has reached its end.
        if (m_handedOut && !m_mbx.EndOfMailbox())
            m_mbx.NextMessage();
        m_handedOut = false;
        if (m_mbx.EndOfMailbox())
            return std::nullopt;
        m_handedOut = true;
        const std::vector<char>& text = m_mbx.MessageText();
        const void* nul = std::memchr(text.data(), '\0', text.size());
        const qsizetype size = nul ? static_cast<const char*>(nul) - text.data() : qsizetype(text.size());
        return assembled(QByteArrayView(text.data(), size));
    }
    int count() const override { return m_mbx.Active() ? m_mbx.MessageCount() : 0; }

private:
    TCustomMbxHandler& m_mbx;
    bool m_handedOut = false;
};

class MboxSource : public MailboxReader::Source {
public:
    explicit MboxSource(std::unique_ptr<LineReader> file) : m_file(std::move(file)) {}
    std::optional<QByteArray> nextText() override
    {
        QByteArrayView piece;
        bool startsLine = false;
        while (m_file->next(piece, startsLine)) {
            if (startsLine && piece.startsWith(FromLine)) {
                const bool ended = !m_message.isEmpty();
                QByteArray text = ended ? taken() : QByteArray();
                m_message.start(); // this From line begins a message, also an empty one
                if (ended)
                    return text;
                continue;
            }
            if (startsLine && isQuotedFromLine(piece))
                piece = piece.sliced(1);
            m_message.add(piece, startsLine);
        }
        if (m_message.isEmpty())
            return std::nullopt;
        return taken();
    }
    int count() const override { return m_read; }

private:
    QByteArray taken()
    {
        ++m_read;
        // The empty line before the next From line (or at the end) belongs
        // to the mbox, not to the message.
        QByteArray text = m_message.take();
        if (text.endsWith("\r\n\r\n"))
            text.chop(2);
        else if (text.endsWith("\n\n"))
            text.chop(1);
        return text;
    }

    std::unique_ptr<LineReader> m_file;
    MessageAssembler m_message;
    int m_read = 0;
};

// One message a file: a Maildir's files or a single .eml.
class FilesSource : public MailboxReader::Source {
public:
    explicit FilesSource(QStringList paths) : m_paths(std::move(paths)) {}
    std::optional<QByteArray> nextText() override
    {
        // A file its mail client moved meanwhile (new/ to cur/) is passed over.
        std::optional<LineReader> file;
        do {
            if (m_next == m_paths.size())
                return std::nullopt;
            file.emplace(m_paths[m_next++], true);
        } while (file->missing());
        MessageAssembler message;
        QByteArrayView piece;
        bool startsLine = false;
        while (file->next(piece, startsLine))
            message.add(piece, startsLine);
        return message.take();
    }
    int count() const override { return int(m_paths.size()); }

private:
    QStringList m_paths;
    qsizetype m_next = 0;
};

[[noreturn]] void notAnEmailFile()
{
    throw MbxException("Not an EMail file");
}

// A header field's name and its colon: printable ASCII but the colon.
bool startsWithHeaderLine(QByteArrayView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] > ' ' && text[i] < 127 && text[i] != ':')
        ++i;
    return i > 0 && i < text.size() && text[i] == ':';
}

// The files of cur/ and then new/, each in name order. Hidden names are not
// messages (a client's own files begin with a dot). Only the names are
// gathered: a folder of a million messages costs their paths, nothing more.
QStringList maildirFiles(const QString& folder)
{
    QStringList paths;
    for (const char* sub : {"cur", "new"}) {
        QStringList names;
        QDirIterator it(folder + QLatin1Char('/') + QLatin1String(sub), QDir::Files | QDir::System);
        while (it.hasNext())
            names.append(it.next());
        names.sort();
        paths += names;
    }
    return paths;
}

} // namespace

MailboxReader::MailboxReader(const QString& path, TCustomMbxHandler& mbx)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        if (!QFileInfo(path + QStringLiteral("/cur")).isDir() && !QFileInfo(path + QStringLiteral("/new")).isDir())
            notAnEmailFile();
        m_format = Format::Maildir;
        m_source = std::make_unique<FilesSource>(maildirFiles(path));
        return;
    }
    auto file = std::make_unique<LineReader>(path);
    const QByteArrayView start = file->peek(64);
    if (start.startsWith("JMF6")) {
        file.reset();
        m_format = Format::Mbx;
        m_source = std::make_unique<MbxSource>(path, mbx);
    } else if (start.isEmpty() || start.startsWith(FromLine)) {
        m_format = Format::Mbox;
        m_source = std::make_unique<MboxSource>(std::move(file));
    } else if (startsWithHeaderLine(start)) {
        file.reset();
        m_format = Format::Eml;
        m_source = std::make_unique<FilesSource>(QStringList{path});
    } else {
        notAnEmailFile();
    }
}

MailboxReader::~MailboxReader() = default;

std::optional<QByteArray> MailboxReader::nextText()
{
    return m_source->nextText();
}

std::optional<MailMessage> MailboxReader::next()
{
    std::optional<QByteArray> text = m_source->nextText();
    if (!text)
        return std::nullopt;
    return MailMessage::parse(*text);
}

int MailboxReader::messageCount() const
{
    return m_source->count();
}
