#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>
#include <vector>

// What the benchmarks of `skyvane send` share: the command run to its end
// and measured as the process it is (wait4's figures for this child alone).
struct SkyvaneSend {
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0; // user and system
    qint64 peakBytes = 0;
};

// The program with its arguments, its input, output and errors /dev/null.
SkyvaneSend runToEnd(const std::vector<QByteArray>& arguments);

// Makes dir a data folder for `skyvane send` to the sink's port: a copy of
// the command beside settings that name the sink. Returns the copy's path.
QString prepareCommandFolder(const QTemporaryDir& dir, quint16 port);

// One `skyvane send` of a message to count recipients at the sink's port,
// in a data folder of its own (a copy of the command beside fresh
// settings, list and message), with the options given. resumed: a second
// one of the same message after it, with the first's journal
// (`--resend`), which is the one measured. withColumns: the list is a CSV
// file with the columns email, name, city and id, for a message with merge
// fields. The command is the one the benchmarks were built with (SKYVANE).
SkyvaneSend runSkyvaneSend(int count, quint16 port, const QByteArray& messageFile, const QStringList& options = {},
                           bool resumed = false, bool withColumns = false);

// The median of the pairs' figures, which one slow or lucky pair cannot move.
double median(std::vector<double> values);
