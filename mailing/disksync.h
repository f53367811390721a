#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

// Hands what was written to a file descriptor to the disk from a thread of
// its own, so that the writer never waits for the disk: whatever was
// written before written() is on the disk within the bound (and the time
// of a sync already under way), also when nothing more is written after
// it. A file written slower than the bound is synced after each write.
class DiskSync {
public:
    using Sync = std::function<bool(int fd)>;
    // sync: fdatasync, unless a test watches the syncs.
    explicit DiskSync(std::chrono::milliseconds bound, Sync sync = {});
    ~DiskSync() { stop(); }
    DiskSync(const DiskSync&) = delete;
    DiskSync& operator=(const DiskSync&) = delete;

    // Starts syncing fd, which stays open until stop().
    void start(int fd);
    // Something was written to fd.
    void written();
    // Ends the thread at once, without a last sync of its own.
    void stop();
    // A sync failed since start().
    bool failed() const { return m_failed.load(std::memory_order_relaxed); }

private:
    void run();

    const std::chrono::milliseconds m_bound;
    const Sync m_sync;
    int m_fd = -1;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_dirty = false; // written since the last sync started
    bool m_stopping = false;
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};
