/*
 * Writes a reproducible mailbox for the benchmarks and predicts how many different addresses its
 * requests carry. The writer and the prediction both take the pool size from one helper, so a
 * caller can check an extracted list against the prediction. Only the message number varies the
 * content.
 */
#include "bench/mailboxgen.h"

#include "tests/support/mbxwriter.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

int poolSize(int messages)
{
    // Below 10 messages the division gives 0, which the writer's remainder could not take.
    return std::max(1, messages / 10);
}

} // namespace

int benchmarkMailboxAddresses(int messages)
{
    // 200000 messages give min(20000, 100000) = 20000; the second term decides only for an empty
    // mailbox, giving 0.
    return std::min(poolSize(messages), (messages + 1) / 2);
}

std::optional<MailboxSubjects> mailboxSubjectsOption(const char* argument)
{
    if (std::strcmp(argument, "--fourth-without-subject") == 0)
        return MailboxSubjects::FourthMissing;
    return std::nullopt;
}

void writeBenchmarkMailbox(const std::string& path, int messages, MailboxSubjects subjects)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << mbxwriter::fileHeader(messages);
    const int pool = poolSize(messages);
    std::string body;
    // Stops at the first whole line past the bound: ten lines of 67 bytes, 670 in all.
    for (int line = 0; body.size() < 620; ++line)
        body += "Line " + std::to_string(line) + " of a message body that nobody searches, kept for its size.\r\n";
    for (int i = 0; i < messages; ++i) {
        // Neighbours share an address: messages 6 and 7 both get subscriber3, given a pool above
        // 3.
        const std::string address = "subscriber" + std::to_string((i / 2) % pool) + "@example.com";
        // The same size either way: the SUBSCRIBE requests stay where they are.
        const std::string subject = i % 2 == 0                         ? "Subject: SUBSCRIBE " + address
            : subjects == MailboxSubjects::FourthMissing && i % 4 == 3 ? "Summary: Re: question " + std::to_string(i)
                                                                       : "Subject: Re: question " + std::to_string(i);
        // NOLINTBEGIN(performance-inefficient-string-concatenation): the benchmark's input, made once
        std::string text = "Received: from mail.example.com by mx.example.com; Sun, 5 Mar 2000 14:03:07 +0100\r\n"
                           "Message-ID: <"
            + std::to_string(i)
            + ".bench@example.com>\r\n"
              "Date: Sun, 5 Mar 2000 14:03:07 +0100\r\n"
              "From: "
            + address
            + "\r\n"
              "To: list@example.com\r\n"
            + subject
            + "\r\n"
              "MIME-Version: 1.0\r\n"
              "Content-Type: text/plain; charset=iso-8859-1\r\n\r\n";
        // NOLINTEND(performance-inefficient-string-concatenation)
        text += body;
        out << mbxwriter::record(i, text);
    }
    // A failed open or an earlier failed write leaves the stream in error, so this one check
    // catches them too.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}
