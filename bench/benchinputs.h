#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the benchmarks give the program, the same for the window benchmarks
// and for the real program (benchfiles writes them as files).

// The message of the send-run benchmarks: its subject, and 16 body lines of
// 62 characters, 1 KB with their CR LF.
inline const QString kBenchmarkSubject = QStringLiteral("Benchmark message");
QStringList benchmarkBodyLines();

// The recipients of the send-run benchmarks: user000000@example.com on.
QStringList benchmarkRecipients(int count);

// The address file of the Load benchmarks: count addresses of 26 to 28
// bytes in a fixed shuffle, so that sort has work to do, with CR LF.
QByteArray benchmarkAddressFile(int count);

// The list with columns of the Load benchmarks: a header "email,first
// name,last name,city,id" and count rows of about 60 bytes, every fourth
// city quoted with a comma inside, CR LF.
QByteArray benchmarkCsvList(int count);
