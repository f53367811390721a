#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

// A failure of the mailbox reader; what() is the text the user reads.
class MbxException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads an MBX mailbox one message record after the other, strictly in file
// order and without seeking. The file is only read: it is opened shared, so
// other programs may read and write it meanwhile.
//
// Layout (little-endian): an 84-byte file header ("JMF6", 4 bytes, the
// message count as a signed 32-bit integer, 72 bytes), then the records,
// each a 16-byte header (signature 0x7F007F00, message number, record size
// counting these 16 bytes, 4 bytes) followed by the message's raw text.
//
// Calling order: SetFileName, SetActive(true), then while !EndOfMailbox()
// use MessageText() and call NextMessage(); SetActive(false) at the end,
// also when an error ended the walk.
//
// A file that ends where the next record would begin ends the mailbox
// there. One that ends inside the file header, a record header or a
// record's text is damaged: "Invalid signature in message header", and the
// reader closes, so nothing read before is ever handed out again.
class TCustomMbxHandler {
public:
    static constexpr std::size_t FileHeaderSize = 84;
    static constexpr std::size_t RecordHeaderSize = 16;
    static constexpr std::size_t BufferStep = 4096;

    TCustomMbxHandler();
    ~TCustomMbxHandler();
    TCustomMbxHandler(const TCustomMbxHandler&) = delete;
    TCustomMbxHandler& operator=(const TCustomMbxHandler&) = delete;

    // The mailbox's path; a plain value, read by the next OpenMailbox.
    const std::string& FileName() const { return m_fileName; }
    void SetFileName(const std::string& fileName) { m_fileName = fileName; }

    // Whether a mailbox is open. Setting the value it has does nothing;
    // true opens (OpenMailbox), false closes (CloseMailbox).
    bool Active() const { return m_file != nullptr; }
    void SetActive(bool active);

    // Opens FileName, checks its signature and reads the first record.
    void OpenMailbox();
    // Closes the file if one is open; the buffer keeps its contents.
    void CloseMailbox();
    // Reads the next record. Fails while closed or at the end.
    void NextMessage();

    // The file header's message count and the current record's number;
    // both fail while closed.
    std::int32_t MessageCount() const;
    std::int32_t MessageNumber() const;
    // True when closed, when the count is 0 or less, once the current
    // record's number has reached the count, or when the file holds no
    // further record. Never fails.
    bool EndOfMailbox() const;

    // The buffer: BufferSize() bytes, the current record's text first,
    // followed by a NUL byte, so that the text ends at its first NUL.
    const std::vector<char>& MessageText() const { return m_messageText; }
    std::size_t BufferSize() const { return m_messageText.size(); }

private:
    void ReadMessage();
    // Reads size bytes, or fewer only at the end of the file. A read error
    // fails with the open error and closes the reader.
    std::size_t readUpTo(void* into, std::size_t size);
    [[noreturn]] void failClosing(const std::string& text);
    std::uint64_t bytesLeftInFile(bool refresh);

    std::array<unsigned char, FileHeaderSize> m_fileHeader{};
    std::string m_fileName;
    std::FILE* m_file = nullptr;
    std::array<unsigned char, RecordHeaderSize> m_recordHeader{};
    std::vector<char> m_messageText;
    bool m_fileEnded = false; // no record where the next one would begin

    // Where the open file stands and how long it was when last asked, so
    // that a record longer than the rest of the file is refused before a
    // buffer is allocated for it.
    std::string m_openPath;
    std::uint64_t m_position = 0;
    std::uint64_t m_fileSize = 0;
};

// The reader as the main window holds it.
class TMbxHandler : public TCustomMbxHandler {};
