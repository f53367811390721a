#pragma once

#include "application.h"

#include <stdexcept>
#include <utility>

// Runs a command handler so that no exception reaches the event loop: an
// error ends the command and goes to the program-wide error report.
template <class F> void runGuarded(F&& handler)
{
    try {
        std::forward<F>(handler)();
    } catch (const std::exception& e) {
        Application::reportError(e);
    } catch (...) {
        Application::reportError(std::runtime_error("Unknown error"));
    }
}

// A slot for connect() that runs the handler through runGuarded.
template <class F> auto guarded(F handler)
{
    return [handler = std::move(handler)]() mutable { runGuarded(handler); };
}
