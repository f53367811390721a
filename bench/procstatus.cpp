/*
 * Reads and resets this process's memory counters through Linux procfs.
 */
#include "bench/procstatus.h"

#include <fstream>
#include <string>

qint64 statusField(const char* name)
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == name) {
            qint64 kb = 0;
            status >> kb;
            return kb * 1024;
        }
        // Skips the value, so that the next word read is a key.
        status.ignore(1 << 12, '\n');
    }
    return -1;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}
