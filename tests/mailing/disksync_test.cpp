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
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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

// A file of the test's folder and what its syncs saw.
class JournalDiskSync : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(file.open(QIODevice::WriteOnly)); }
    // Appends the line and tells sync.
    void append(DiskSync& sync, const QByteArray& line)
    {
        ASSERT_TRUE(file.write(line) == line.size() && file.flush());
        sync.written();
    }

    testsupport::TempFolder dir;
    QFile file{dir.path(QStringLiteral("journal"))};
    WatchedSyncs watched;
};

} // namespace

TEST_F(JournalDiskSync, TheLastWriteBeforeAPauseReachesTheDiskWithoutAnotherWrite)
{
    DiskSync sync(50ms, watched.sync());
    sync.start(file.handle());
    // A paced run: a line, then a pause far longer than the bound, twice.
    for (const QByteArray& line : {QByteArray("sending\tr1\n"), QByteArray("sent\tr1\n")}) {
        append(sync, line);
        EXPECT_TRUE(watched.waitForSyncOf(file.size())) << line.constData();
    }
    sync.stop();
}

TEST_F(JournalDiskSync, AStreamOfWritesIsSyncedOncePerBoundAndToItsEnd)
{
    DiskSync sync(50ms, watched.sync());
    sync.start(file.handle());
    QElapsedTimer elapsed;
    elapsed.start();
    for (int i = 0; i < 2000; ++i) {
        append(sync, "sent\taddress\n");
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

TEST_F(JournalDiskSync, StoppingEndsTheThreadAtOnceAndAFailedSyncIsTold)
{
    for (const bool succeed : {true, false}) {
        SCOPED_TRACE(succeed ? "syncs succeed" : "syncs fail");
        WatchedSyncs syncs;
        // A bound no test waits for: the second write finds a sync to come.
        DiskSync sync(1h, syncs.sync(succeed));
        sync.start(file.handle());
        append(sync, "sent\tr1\n");
        ASSERT_TRUE(syncs.waitForSyncOf(file.size()));
        EXPECT_EQ(sync.failed(), !succeed);
        append(sync, "sent\tr2\n");
        QElapsedTimer stopping;
        stopping.start();
        sync.stop();
        EXPECT_LT(stopping.elapsed(), 10'000);
        EXPECT_EQ(syncs.sizes().size(), 1u); // what is left is the owner's to sync
    }
}
