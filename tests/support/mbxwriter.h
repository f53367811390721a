#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Builds MBX mailbox files for tests, fuzz seeds and benchmarks; the program
// itself only reads them. Every piece can be built on its own, so that a test
// can damage exactly the part it is about.
namespace mbxwriter {

constexpr std::uint32_t RecordSignature = 0x7F007F00;

// The 84-byte file header: signature, 4 zero bytes, the count, 72 zero bytes.
std::string fileHeader(std::int32_t count, std::string_view signature = "JMF6");

// A record header of 16 bytes as given.
std::string recordHeader(std::int32_t number, std::int32_t recordSize, std::uint32_t signature = RecordSignature);

// A whole record: a header whose size covers the text, then the text.
std::string record(std::int32_t number, std::string_view text);

// A mailbox whose count is the number of messages, records numbered from 0.
std::string mailbox(const std::vector<std::string>& messages);

// A message's raw text: a From line, the given header line (the subject
// line, usually), an empty line and the body; lines end with CR LF.
std::string message(std::string_view headerLine, std::string_view body = "Hello\r\n");

} // namespace mbxwriter
