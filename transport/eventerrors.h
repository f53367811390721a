#pragma once

#include <functional>
#include <stdexcept>
#include <utility>

// Where an error goes that an event handler of the client raised after the
// client could do nothing more about it (an OnRequestDone handler, or a
// handler that failed while the session was being dropped): no exception
// may cross the event loop. The program installs its own report at start;
// until then the error is written to the Qt warning log.
namespace smtp {

using EventErrorReporter = std::function<void(const std::exception&)>;

// An empty reporter restores the warning log.
void setEventErrorReporter(EventErrorReporter reporter);
void reportEventError(const std::exception& error);

// Runs handler; what it raises goes to reportEventError.
template <class F> void runReportingErrors(F&& handler)
{
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& e) {
        reportEventError(e);
    } catch (...) {
        reportEventError(std::runtime_error("Unknown error"));
    }
}

} // namespace smtp
