#pragma once

#include "platform/signalwatch.h"

#include <memory>

class MainWindow;

// SIGINT, SIGTERM and SIGHUP close the main window as its close box does: a
// send run in flight ends after its transaction, the settings and the
// working message are saved and "Stop" is logged. A second one ends the
// program at once. The watch lasts as long as the object returned.
std::unique_ptr<SignalWatch> closeOnEndRequests(MainWindow& window);
