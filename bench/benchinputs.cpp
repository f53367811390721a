/*
 * Builds the benchmark inputs in memory from fixed text, loop indexes and a constant seed, so
 * equal counts give identical bytes on every run.
 */
#include "bench/benchinputs.h"

#include <cstdio>

QStringList benchmarkBodyLines()
{
    QStringList lines;
    for (int i = 0; i < 16; ++i)
        lines.append(QStringLiteral("Line %1 of the benchmark message, sixty-two characters long.")
                         .arg(i + 1, 2, 10, QLatin1Char('0')));
    return lines;
}

QStringList benchmarkRecipients(int count)
{
    QStringList list;
    // Six digits are a minimum width: index 1000000 would give a longer name.
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("user%1@example.com").arg(i, 6, 10, QLatin1Char('0')));
    return list;
}

QByteArray benchmarkAddressFile(int count)
{
    QByteArray text;
    // Each line is exactly 28 bytes, CR LF included, so appending never reallocates.
    text.reserve(qsizetype(count) * 28);
    quint32 x = 12345;
    char line[64];
    for (int i = 0; i < count; ++i) {
        // Unsigned overflow wraps modulo 2^32, keeping the sequence defined and repeatable.
        x = x * 1664525u + 1013904223u;
        const int n = std::snprintf(line, sizeof line, "user%07u@mail%02u.invalid\r\n", x % 10000000u,
                                    (x >> 24) % 100u);
        text.append(line, n);
    }
    return text;
}
