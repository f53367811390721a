#pragma once

#include <optional>
#include <string>

// The mailboxes of the extraction benchmarks: messages of about 1 KB,
// every other one a SUBSCRIBE request, the addresses taken in turn from a
// pool of messages / 10, so each of them comes five times.
enum class MailboxSubjects {
    Every,        // every message has a Subject line
    FourthMissing // every fourth message (one of the others) has none
};

void writeBenchmarkMailbox(const std::string& path, int messages, MailboxSubjects subjects = MailboxSubjects::Every);

// How many different addresses that mailbox holds.
int benchmarkMailboxAddresses(int messages);

// The command-line option that chooses the mailbox: "--fourth-without-subject";
// nothing for any other text.
std::optional<MailboxSubjects> mailboxSubjectsOption(const char* argument);
