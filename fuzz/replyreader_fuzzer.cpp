// Any bytes as the server's reply stream, in reads of sizes the input
// chooses: the reader must cut exactly the lines the stream holds, refuse
// what cannot be cut, and never touch memory outside its buffer.
#include "transport/replyreader.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Inputs longer than the reader's buffer, so that lines too long to cut
    // and reads that fill it are tried (libFuzzer stops at 4096 by default).
    static std::string maxLen = "-max_len=20000";
    static std::vector<char*> args(*argv, *argv + *argc);
    args.push_back(maxLen.data());
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();
    return 0;
}

// The stream as the reader hands it out: a NUL as the two characters \0.
static QByteArray shownAs(QByteArray stream)
{
    return stream.replace('\0', QByteArrayView("\\0"));
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the read sizes, so one read may hold many lines
    // and one line may need many reads.
    const std::size_t step = 1 + std::size_t(data[0]) * 31 % 5000;
    const char* stream = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;

    ReplyReader reader;
    QByteArray expected; // the stream as far as it has been handed out, lines plus CR LF
    QByteArray taken;    // the same, rebuilt from the lines handed out
    std::size_t at = 0;
    while (at < length) {
        const int count = reader.receive([&](char* space, int room) {
            const std::size_t n = std::min({step, length - at, std::size_t(room)});
            std::memcpy(space, stream + at, n);
            return int(n);
        });
        if (count <= 0)
            std::abort(); // a reader with held bytes always has room after a cut
        if (reader.length() > ReplyReader::BufferSize - 1)
            std::abort(); // the NUL after the held bytes must still fit
        expected.append(stream + at, count);
        at += std::size_t(count);
        for (;;) {
            QByteArray line;
            const ReplyReader::Cut cut = reader.nextLine(line);
            if (cut == ReplyReader::Cut::Line) {
                if (line.contains("\r\n") || line.contains('\0'))
                    std::abort();
                // The text and its enhanced status lie inside the line.
                const ReplyCode reply = parseReplyCode(line);
                if (reply.textAt < 0 || reply.textAt > line.size())
                    std::abort();
                const QByteArrayView text = QByteArrayView(line).sliced(reply.textAt);
                if (enhancedStatus(text, reply.code).size() > text.size())
                    std::abort();
                taken += line + "\r\n";
                continue;
            }
            if (cut == ReplyReader::Cut::TooLong) {
                // The client drops the session here; the rest starts afresh.
                taken = shownAs(expected);
                reader.clear();
            }
            break;
        }
        if (reader.length() < 0 || reader.length() >= ReplyReader::BufferSize
            || taken != shownAs(expected.left(expected.size() - reader.length())))
            std::abort();
    }
    return 0;
}
