#pragma once

#include <chrono>
#include <functional>

// Says when a loop that runs far faster than a screen can show should let
// the window's messages through: at most once a frame. One pass of the
// event loop costs more than reading a message of a mailbox, and nothing it
// shows can change more often than the screen does.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kFrame = std::chrono::milliseconds(16);

    explicit FramePacer(std::function<Clock::time_point()> now = &Clock::now) : m_now(std::move(now)) {}

    // True at the first call, then at the first call a frame or more after
    // the last that was true.
    bool due()
    {
        const Clock::time_point now = m_now();
        if (m_started && now - m_last < kFrame)
            return false;
        m_started = true;
        m_last = now;
        return true;
    }

private:
    std::function<Clock::time_point()> m_now;
    Clock::time_point m_last{};
    bool m_started = false;
};
