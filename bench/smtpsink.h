#pragma once

#include <QStringList>
#include <QtGlobal>
#include <sys/resource.h>

// What the SMTP benchmarks share: a free port, CPU time, and Postfix's
// smtp-sink as the server.

// A port on 127.0.0.1 that was free a moment ago; 0 when none was found.
quint16 freePort();

// User and system CPU seconds of this process (RUSAGE_SELF) or of its
// waited-for children (RUSAGE_CHILDREN).
double cpuSeconds(int who = RUSAGE_SELF);

// smtp-sink on a free port, accepting everything, storing nothing, for the
// life of the object. It runs detached, so that its pipes and process
// handle do not sit in the client's event loop beside the socket.
struct Sink {
    qint64 pid = 0;
    quint16 port = freePort();
    QStringList options; // smtp-sink's own, such as -p: no PIPELINING offer

    // Starts it and waits until it listens.
    bool start();
    ~Sink();
};
