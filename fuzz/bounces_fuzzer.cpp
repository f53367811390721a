// Any bytes as a message of the sender's mailbox, through the bounce
// reader (GMime's parsing, the report's fields, the mail systems' forms).
#include "lists/bounces.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const bounces::Reading reading = bounces::read(
        QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (const bounces::Bounce& bounce : reading.bounces)
        if (bounce.address.isEmpty() || bounce.diagnostic.size() > bounces::kMaxDiagnostic)
            __builtin_trap(); // every bounce names an address, its diagnostic is short
    return 0;
}
