/*
 * Puts together MBX bytes from the smallest piece up: numbers go into headers, a header and a text
 * make a record, and a file header followed by records makes a mailbox. Sizes and counts come from
 * the content unless a test passes its own to a header function.
 */
#include "tests/support/mbxwriter.h"

namespace mbxwriter {

namespace {

void appendLittleEndian(std::string& to, std::uint32_t value)
{
    // Lowest byte first: 0x7F007F00 becomes 00 7F 00 7F.
    for (int shift = 0; shift < 32; shift += 8)
        to += char((value >> shift) & 0xFF);
}

} // namespace

std::string fileHeader(std::int32_t count, std::string_view signature)
{
    std::string header(signature);
    // Pads or cuts the signature to four bytes, so the count stays at offset 8 whatever a test
    // passes.
    header.resize(4, '\0');
    appendLittleEndian(header, 0);
    appendLittleEndian(header, std::uint32_t(count));
    header.resize(84, '\0');
    return header;
}

std::string recordHeader(std::int32_t number, std::int32_t recordSize, std::uint32_t signature)
{
    std::string header;
    appendLittleEndian(header, signature);
    appendLittleEndian(header, std::uint32_t(number));
    appendLittleEndian(header, std::uint32_t(recordSize));
    appendLittleEndian(header, 0);
    return header;
}

std::string record(std::int32_t number, std::string_view text)
{
    // The size includes the 16-byte header: a text of 5 bytes gives 21.
    return recordHeader(number, std::int32_t(16 + text.size())).append(text);
}

std::string mailbox(const std::vector<std::string>& messages)
{
    std::string file = fileHeader(std::int32_t(messages.size()));
    for (std::size_t i = 0; i < messages.size(); ++i)
        file += record(std::int32_t(i), messages[i]);
    return file;
}

std::string message(std::string_view headerLine, std::string_view body)
{
    std::string text = "From: someone@example.com\r\n";
    text.append(headerLine).append("\r\n\r\n").append(body);
    return text;
}

} // namespace mbxwriter
