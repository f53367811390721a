#pragma once

#include <QElapsedTimer>
#include <functional>

class QEventLoop;

// How fast and how much a send run may send, as the setup window has it.
struct SendLimits {
    int perMinute = 0;         // 0: as fast as the server answers
    int perDay = 0;            // 0: no limit
    int attempts = 3;          // transactions per recipient in all, a 4xx reply retried up to this
    int retryPauseMs = 60'000; // between the end of a pass and its retries
};

// The pacing rule: transactions start at least 60 s / perMinute apart,
// counted from the start of the previous one, on a monotonic clock.
class SendPace {
public:
    explicit SendPace(int perMinute) : m_perMinute(perMinute) {}

    // A transaction starts now.
    void started() { m_sinceLast.start(); }
    // Milliseconds until the next transaction may start; 0 when it may now.
    qint64 msUntilDue() const;

    // Longer than this the server may close an idle session (RFC 5321
    // 4.5.3.2: 5 minutes): the session is ended with QUIT before such a
    // wait and opened afresh when the next message is due.
    static constexpr qint64 kServerIdleLimitMs = 5 * 60 * 1000;
    static bool keepsSessionAcross(qint64 waitMs) { return waitMs <= kServerIdleLimitMs; }

    // How many of the day's messages are left after sentToday; -1 without
    // a limit.
    static int leftToday(int perDay, int sentToday);

private:
    int m_perMinute;
    QElapsedTimer m_sinceLast; // invalid before the first transaction
};

// A wait that blocks in the event loop: the window goes on answering, and
// no core spins. It ends when the time has passed, when cancel() is called
// (from a handler that runs meanwhile), or when stopAsked() turns true; the
// latter is looked at every tick, so a flag set elsewhere ends the wait
// within a tick.
class PaceWait {
public:
    static constexpr int kTickMs = 100;

    // True when the whole time passed, false when the wait was cut short.
    bool waitFor(qint64 ms, const std::function<bool()>& stopAsked);
    void cancel();

private:
    QEventLoop* m_loop = nullptr;
    bool m_cancelled = false;
};
