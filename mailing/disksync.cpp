#include "mailing/disksync.h"

#include <unistd.h>

DiskSync::DiskSync(std::chrono::milliseconds bound, Sync sync)
    : m_bound(bound), m_sync(sync ? std::move(sync) : Sync([](int fd) { return ::fdatasync(fd) == 0; }))
{
}

void DiskSync::start(int fd)
{
    stop();
    m_fd = fd;
    m_dirty = false;
    m_stopping = false;
    m_failed = false;
    m_thread = std::thread([this] { run(); });
}

void DiskSync::written()
{
    const std::lock_guard lock(m_mutex);
    if (m_dirty)
        return; // the thread has a sync to come already
    m_dirty = true;
    m_wake.notify_one();
}

void DiskSync::stop()
{
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

// A sync starts at most the bound after the one before it started: the
// first write after a pause is synced at once, and a steady stream of
// writes costs a sync each bound.
void DiskSync::run()
{
    std::unique_lock lock(m_mutex);
    std::chrono::steady_clock::time_point lastSync; // long ago
    for (;;) {
        m_wake.wait(lock, [this] { return m_dirty || m_stopping; });
        if (m_wake.wait_until(lock, lastSync + m_bound, [this] { return m_stopping; }))
            return;
        // What is written from here on waits for the next sync.
        m_dirty = false;
        lastSync = std::chrono::steady_clock::now();
        lock.unlock();
        if (!m_sync(m_fd))
            m_failed = true;
        lock.lock();
    }
}
