#pragma once

#include <QString>

// `skyvane extract MAILBOX [--list FILE]`: the window's Extract, from a
// mailbox of any format (MBX, mbox, Maildir, one message). The
// subscribers' addresses, sorted and each once, the suppressed ones left
// out, go to stdout, or with a list file are merged into it (the file is
// then sorted too). Returns the exit code: 0, or 2 when a file cannot be
// read or written.
int runExtract(const QString& mailbox, const QString& listFile);

// `skyvane unsubscribe MAILBOX --list FILE`: the window's Remove
// Unsubscribed. The requests' addresses join the suppression file and leave
// the list file; how many requests named no address is said on stderr.
// Returns the exit code as runExtract does.
int runUnsubscribe(const QString& mailbox, const QString& listFile);
