#include "platform/heap.h"

#include <cstdlib> // defines __GLIBC__ with glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace heap {

void keepLargeBlocksOutOfTheHeap()
{
#if defined(__GLIBC__)
    // Setting the threshold at all turns its raising off; this is glibc's
    // starting value.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024); // NOLINT(concurrency-mt-unsafe): set once at start, before any thread
#endif
}

} // namespace heap
