#include "mailbox/mbxhandler.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

constexpr char FileSignature[4] = {'J', 'M', 'F', '6'};
constexpr std::uint32_t RecordSignature = 0x7F007F00;
constexpr std::size_t CountOffset = 8;      // in the file header
constexpr std::size_t NumberOffset = 4;     // in a record header
constexpr std::size_t RecordSizeOffset = 8; // in a record header
// Large enough that a walk reads the file in few system calls.
constexpr std::size_t StreamBufferSize = 64 * 1024;

const char* const NotAnEmailFile = "Not an EMail file";
const char* const InvalidSignature = "Invalid signature in message header";
const char* const NotOpened = "Message file not opened";
const char* const NoMoreMessage = "No more message";

std::uint32_t littleEndian32(const unsigned char* bytes)
{
    return std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16
        | std::uint32_t(bytes[3]) << 24;
}

std::string cannotOpen(const std::string& fileName)
{
    return "Cannot open file " + fileName;
}

} // namespace

TCustomMbxHandler::TCustomMbxHandler() : m_messageText(BufferStep) {}

TCustomMbxHandler::~TCustomMbxHandler()
{
    CloseMailbox();
}

void TCustomMbxHandler::SetActive(bool active)
{
    if (active == Active())
        return;
    if (active)
        OpenMailbox();
    else
        CloseMailbox();
}

void TCustomMbxHandler::OpenMailbox()
{
    CloseMailbox();
    // fopen shares the file: others may go on reading and writing it.
    m_file = std::fopen(m_fileName.c_str(), "rb");
    if (!m_file)
        throw MbxException(cannotOpen(m_fileName));
    std::setvbuf(m_file, nullptr, _IOFBF, StreamBufferSize);
    m_openPath = m_fileName;
    m_position = 0;
    m_fileEnded = false;

    std::array<unsigned char, FileHeaderSize> header{};
    const std::size_t got = readUpTo(header.data(), header.size());
    if (got < sizeof FileSignature || std::memcmp(header.data(), FileSignature, sizeof FileSignature) != 0)
        failClosing(NotAnEmailFile);
    if (got < header.size())
        failClosing(InvalidSignature);
    m_fileHeader = header;
    bytesLeftInFile(true);

    if (MessageCount() > 0)
        ReadMessage();
}

void TCustomMbxHandler::CloseMailbox()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void TCustomMbxHandler::NextMessage()
{
    if (!Active())
        throw MbxException(NotOpened);
    if (EndOfMailbox())
        throw MbxException(NoMoreMessage);
    ReadMessage();
}

std::int32_t TCustomMbxHandler::MessageCount() const
{
    if (!Active())
        throw MbxException(NotOpened);
    return static_cast<std::int32_t>(littleEndian32(m_fileHeader.data() + CountOffset));
}

std::int32_t TCustomMbxHandler::MessageNumber() const
{
    if (!Active())
        throw MbxException(NotOpened);
    return static_cast<std::int32_t>(littleEndian32(m_recordHeader.data() + NumberOffset));
}

bool TCustomMbxHandler::EndOfMailbox() const
{
    if (!Active())
        return true;
    const std::int32_t count = MessageCount();
    return m_fileEnded || count <= 0 || MessageNumber() >= count;
}

void TCustomMbxHandler::ReadMessage()
{
    std::array<unsigned char, RecordHeaderSize> header{};
    const std::size_t got = readUpTo(header.data(), header.size());
    if (got == 0) { // fewer records than the count says: the mailbox ends here
        m_fileEnded = true;
        m_messageText[0] = '\0';
        return;
    }
    if (got < header.size() || littleEndian32(header.data()) != RecordSignature)
        failClosing(InvalidSignature);

    // A size below the header's own, or beyond what the file still holds,
    // is damage: refuse it before any buffer is allocated for it.
    const auto recordSize = static_cast<std::int32_t>(littleEndian32(header.data() + RecordSizeOffset));
    if (recordSize < std::int32_t(RecordHeaderSize))
        failClosing(InvalidSignature);
    const std::size_t textSize = std::size_t(recordSize) - RecordHeaderSize;
    if (textSize > bytesLeftInFile(false) && textSize > bytesLeftInFile(true))
        failClosing(InvalidSignature);

    // The buffer only grows, in whole steps, and always keeps room for the
    // NUL behind the text.
    if (std::size_t(recordSize) >= BufferSize()) {
        const std::size_t grown = (std::size_t(recordSize) + 1) / BufferStep * BufferStep + BufferStep;
        std::vector<char>().swap(m_messageText); // drop the old one first
        m_messageText.resize(grown);
    }
    if (readUpTo(m_messageText.data(), textSize) < textSize)
        failClosing(InvalidSignature);
    m_messageText[textSize] = '\0';
    m_recordHeader = header;
}

std::size_t TCustomMbxHandler::readUpTo(void* into, std::size_t size)
{
    // The stream is the reader's own and used on one thread: its lock, taken
    // twice for every record otherwise, protects nothing.
    const std::size_t got = fread_unlocked(into, 1, size, m_file);
    m_position += got;
    if (ferror_unlocked(m_file)) // a directory, for one
        failClosing(cannotOpen(m_openPath));
    return got;
}

void TCustomMbxHandler::failClosing(const std::string& text)
{
    CloseMailbox();
    m_messageText[0] = '\0'; // nothing of a failed read is handed out as text
    throw MbxException(text);
}

std::uint64_t TCustomMbxHandler::bytesLeftInFile(bool refresh)
{
    // Asked again only when a record seems too long: the file may have grown
    // since, written by the program that keeps the mailbox.
    if (refresh) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(m_openPath, error);
        m_fileSize = error ? 0 : size;
    }
    return m_fileSize > m_position ? m_fileSize - m_position : 0;
}
