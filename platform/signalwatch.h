#pragma once

#include <functional>
#include <memory>
#include <signal.h> // NOLINT(modernize-deprecated-headers): POSIX's sigaction and its signal numbers, which <csignal> need not declare
#include <span>
#include <utility>
#include <vector>

class QSocketNotifier;

// Turns the signals that ask a program to end (SIGINT from Ctrl+C, SIGTERM
// from a logout or a kill, SIGHUP from a closed terminal) into a call in the
// event loop, so that the program can end as it does when its window
// closes. The handler only writes the signal's number into a socket pair,
// which is async-signal-safe, and a notifier reads it in the event loop.
// The first request is handed to the call; a second ends the program at
// once, by the signal's default action. A signal that was ignored when the
// watch began (nohup, a background job) stays ignored.
//
// One watch at a time: the handler's state is the process's.
class SignalWatch {
public:
    static constexpr int kEndRequests[] = {SIGINT, SIGTERM, SIGHUP};

    SignalWatch(std::span<const int> signalNumbers, std::function<void(int signalNumber)> onRequest);
    ~SignalWatch(); // the earlier actions come back
    SignalWatch(const SignalWatch&) = delete;
    SignalWatch& operator=(const SignalWatch&) = delete;

private:
    void readRequests();

    std::function<void(int)> m_onRequest;
    int m_sockets[2] = {-1, -1}; // read end, write end
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::vector<std::pair<int, struct sigaction>> m_earlier; // the actions replaced
};
