// The journal's syncs to disk from a thread of their own: what was written
// reaches the disk within the bound also when nothing follows it, a stream
// of writes costs a sync per bound, and stopping waits for nothing.
#include "mailing/disksync.h"
#include "tests/support/testsupport.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <mutex>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The file's size at each sync, as the syncs saw it.
class WatchedSyncs {
public:
    DiskSync::Sync sync(bool succeed = true)
    {
        return [this, succeed](int fd) {
            struct stat info {};
            ::fstat(fd, &info);
            const std::lock_guard lock(m_mutex);
            m_sizes.push_back(qint64(info.st_size));
            return succeed;
        };
    }
    std::vector<qint64> sizes()
    {
        const std::lock_guard lock(m_mutex);
        return m_sizes;
    }
    // Waits at most 10 s for a sync that saw size bytes.
    bool waitForSyncOf(qint64 size)
    {
        const QDeadlineTimer deadline(10'000);
        for (;;) {
            const std::vector<qint64> seen = sizes();
            if (!seen.empty() && seen.back() >= size)
                return true;
            if (deadline.hasExpired())
                return false;
            QThread::msleep(1);
        }
    }

private:
    std::mutex m_mutex;
    std::vector<qint64> m_sizes;
};

} // namespace

TEST(DiskSync, TheLastWriteBeforeAPauseReachesTheDiskWithoutAnotherWrite)
{
    testsupport::TempFolder dir;
    QFile file(dir.path(QStringLiteral("journal")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    WatchedSyncs watched;
    DiskSync sync(50ms, watched.sync());
    sync.start(file.handle());
    // A paced run: a line, then a pause far longer than the bound, twice.
    for (const QByteArray& line : {QByteArray("sending\tr1\n"), QByteArray("sent\tr1\n")}) {
        ASSERT_EQ(file.write(line), line.size());
        ASSERT_TRUE(file.flush());
        sync.written();
        EXPECT_TRUE(watched.waitForSyncOf(file.size())) << line.constData();
    }
    sync.stop();
}

TEST(DiskSync, AStreamOfWritesIsSyncedOncePerBoundAndToItsEnd)
{
    testsupport::TempFolder dir;
    QFile file(dir.path(QStringLiteral("journal")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    WatchedSyncs watched;
    DiskSync sync(50ms, watched.sync());
    sync.start(file.handle());
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(file.write("sent\taddress\n") > 0 && file.flush());
        sync.written();
        if (i % 10 == 0)
            QThread::usleep(500);
    }
    const qint64 writingMs = elapsed.elapsed();
    EXPECT_TRUE(watched.waitForSyncOf(file.size()));
    sync.stop();
    // Each sync starts at least the bound after the one before it.
    const qsizetype syncs = qsizetype(watched.sizes().size());
    EXPECT_LE(syncs, writingMs / 50 + 2) << writingMs << " ms of writing";
    EXPECT_GE(syncs, 1);
}

TEST(DiskSync, StoppingEndsTheThreadAtOnceAndAFailedSyncIsTold)
{
    testsupport::TempFolder dir;
    QFile file(dir.path(QStringLiteral("journal")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const bool succeed : {true, false}) {
        SCOPED_TRACE(succeed ? "syncs succeed" : "syncs fail");
        WatchedSyncs watched;
        // A bound no test waits for: the second write finds a sync to come.
        DiskSync sync(1h, watched.sync(succeed));
        sync.start(file.handle());
        file.write("sent\tr1\n");
        file.flush();
        sync.written();
        ASSERT_TRUE(watched.waitForSyncOf(file.size()));
        EXPECT_EQ(sync.failed(), !succeed);
        file.write("sent\tr2\n");
        file.flush();
        sync.written();
        QElapsedTimer stopping;
        stopping.start();
        sync.stop();
        EXPECT_LT(stopping.elapsed(), 10'000);
        EXPECT_EQ(watched.sizes().size(), 1u); // what is left is the owner's to sync
    }
}
