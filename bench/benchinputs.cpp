/*
 * Builds the benchmarks' inputs in memory from fixed text and a count, so equal counts give equal
 * bytes in every run. The address file and the CSV list draw on a generator seeded afresh in each
 * call, so no call affects another.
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
    // Numbers past 999999 widen the address rather than repeat one.
    for (int i = 0; i < count; ++i)
        list.append(QStringLiteral("user%1@example.com").arg(i, 6, 10, QLatin1Char('0')));
    return list;
}

QByteArray benchmarkAddressFile(int count)
{
    QByteArray text;
    text.reserve(qsizetype(count) * 28);
    quint32 x = 12345;
    char line[64];
    for (int i = 0; i < count; ++i) {
        x = x * 1664525u + 1013904223u;
        const int n = std::snprintf(line, sizeof line, "user%07u@mail%02u.invalid\r\n", x % 10000000u,
                                    (x >> 24) % 100u);
        text.append(line, n);
    }
    return text;
}

QByteArray benchmarkCsvList(int count)
{
    static const char* const firstNames[] = {"Anna", "Bernhard", "Chiara", "Dominik", "Elisabeth", "Florian"};
    static const char* const lastNames[] = {"Schmidt", "Oberhuber", "Novak", "Winkler-Berger", "Huber", "Fuchs"};
    static const char* const cities[] = {"Graz", "Linz", "Salzburg", "Innsbruck", "Klagenfurt", "Wien"};
    QByteArray text = "email,first name,last name,city,id\r\n";
    text.reserve(qsizetype(count) * 64);
    quint32 x = 12345;
    char line[160];
    for (int i = 0; i < count; ++i) {
        // Seed and step match benchmarkAddressFile, so row i has the address of its line i.
        x = x * 1664525u + 1013904223u;
        const char* first = firstNames[(x >> 8) % 6];
        const char* last = lastNames[(x >> 12) % 6];
        const char* city = cities[(x >> 16) % 6];
        // Rows 0, 4, 8 and so on need a reader that honours quotes: splitting at every comma would
        // give six fields, not five.
        const int n = i % 4 == 0
            ? std::snprintf(line, sizeof line, "user%07u@mail%02u.invalid,%s,%s,\"%s, Austria\",%07d\r\n",
                            x % 10000000u, (x >> 24) % 100u, first, last, city, i)
            : std::snprintf(line, sizeof line, "user%07u@mail%02u.invalid,%s,%s,%s,%07d\r\n", x % 10000000u,
                            (x >> 24) % 100u, first, last, city, i);
        text.append(line, n);
    }
    return text;
}
