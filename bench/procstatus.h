#pragma once

#include <QtGlobal>

// The benchmarks' memory figures, from the kernel's view of this process.

// A field of /proc/self/status ("VmRSS:", "VmHWM:") in bytes; -1 when absent.
qint64 statusField(const char* name);

// Starts a new peak (VmHWM) at the current resident size.
void resetPeak();

// Bytes in MB, for the printed figures.
inline double mb(qint64 bytes)
{
    return double(bytes) / (1024.0 * 1024.0);
}
