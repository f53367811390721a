#pragma once

#include <string>

// Writes a mailbox for the extraction benchmark: messages of about 1 KB,
// every other one a SUBSCRIBE request, the addresses taken in turn from a
// pool of messages / 10, so each of them comes five times.
void writeBenchmarkMailbox(const std::string& path, int messages);

// How many different addresses that mailbox holds.
int benchmarkMailboxAddresses(int messages);
