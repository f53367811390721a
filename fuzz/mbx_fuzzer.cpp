// Any file as an MBX mailbox: the reader, record by record as the Extract
// command walks it, must end with a result or a reader error, never crash,
// and never allocate more than the file could need. The C++ standard library
// only: no Qt, no windows. (fuzz_mailbox takes the walk on into the parsing.)
#include "mailbox/mbxhandler.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string g_path;

// Every record of the open mailbox, as the Extract command's walk reads it;
// each text ends inside the buffer.
void walkAll(TCustomMbxHandler& mbx)
{
    while (!mbx.EndOfMailbox()) {
        const std::vector<char>& text = mbx.MessageText();
        if (std::find(text.begin(), text.end(), '\0') == text.end())
            std::abort();
        mbx.NextMessage();
        (void)mbx.MessageCount(); // the run shows it with its progress
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // A flag of our own after the caller's, so it wins: any single
    // allocation above this is reported. Inputs stay far below it.
    static std::string limit = "-malloc_limit_mb=32";
    static std::vector<char*> args(*argv, *argv + *argc);
    args.push_back(limit.data());
    args.push_back(nullptr);
    *argc += 1;
    *argv = args.data();

    char name[] = "/tmp/fuzz_mbx.XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        std::abort();
    close(fd);
    g_path = name;
    std::atexit([] { std::remove(g_path.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(g_path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        std::abort();

    TMbxHandler mbx;
    mbx.SetFileName(g_path);
    try {
        mbx.SetActive(true);
        walkAll(mbx);
    } catch (const MbxException&) {
    }
    // The buffer never outgrows the largest record the file can hold.
    if (mbx.BufferSize() > std::max<std::size_t>(TCustomMbxHandler::BufferStep, size + TCustomMbxHandler::BufferStep))
        std::abort();
    mbx.SetActive(false);
    return 0;
}
