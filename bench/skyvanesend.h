#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>
#include <vector>

// One `skyvane send` of a message to count recipients at the sink's port,
// in a data folder of its own (a copy of the command beside fresh settings,
// list and message), its outcome lines thrown away; timed and measured as
// the process it is (wait4's figures for this child alone). The command
// is the one the benchmarks were built with (SKYVANE).
struct SkyvaneSend {
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0; // user and system
    qint64 peakBytes = 0;
};
SkyvaneSend runSkyvaneSend(int count, quint16 port, const QByteArray& messageFile, const QStringList& options = {});

// The median of the pairs' figures, which one slow or lucky pair cannot move.
double median(std::vector<double> values);
