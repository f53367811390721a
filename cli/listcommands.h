#pragma once

#include <QSet>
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

// `skyvane bounces MAILBOX --list FILE`: the window's Remove Bounced. The
// hard bounces of the mailbox's delivery reports, and the addresses that
// have bounced softly on three different days, join the suppression file
// and leave the list file; other soft bounces are counted in the bounce
// record. Returns the exit code as runExtract does.
int runBounces(const QString& mailbox, const QString& listFile);

// `skyvane report REPORT.csv --outcome failed,deferred,unknown`: the
// addresses of the send report's rows with those outcomes, one a line on
// stdout, a list to send to again. Returns 0, or 2 when the report cannot
// be read.
int runReport(const QString& report, const QSet<QString>& outcomes);
