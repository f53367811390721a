// Writes the extraction benchmark's mailbox to a file, for the benchmark of
// the real program (bench/realprogram.sh), and prints how many different
// addresses it holds.
//
// Usage: writemailbox FILE MESSAGES
#include "bench/mailboxgen.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 3 || std::atoi(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: writemailbox FILE MESSAGES\n");
        return 2;
    }
    const int messages = std::atoi(argv[2]);
    writeBenchmarkMailbox(argv[1], messages);
    std::printf("%d\n", benchmarkMailboxAddresses(messages));
    return 0;
}
