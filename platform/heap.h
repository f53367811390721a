#pragma once

// The C library's allocator as the program wants it.
namespace heap {

// Large blocks (the buffers of a mailbox's report, an address file, a
// list) always come from the system and go back to it when freed. glibc
// otherwise raises its threshold to the size of each large block freed,
// so that after a first command the same buffers come from the heap,
// where the memory they leave stays with the program: each later Load or
// Extract of the same data then ended about 10 % above the first. Does
// nothing with another C library.
void keepLargeBlocksOutOfTheHeap();

} // namespace heap
