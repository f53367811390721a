#include "mailing/sendpace.h"

#include <QEventLoop>
#include <QTimer>
#include <algorithm>

qint64 SendPace::msUntilDue() const
{
    if (m_perMinute <= 0 || !m_sinceLast.isValid())
        return 0;
    const qint64 interval = 60'000 / m_perMinute;
    return std::max<qint64>(0, interval - m_sinceLast.elapsed());
}

int SendPace::leftToday(int perDay, int sentToday)
{
    if (perDay <= 0)
        return -1;
    return std::max(0, perDay - sentToday);
}

bool PaceWait::waitFor(qint64 ms, const std::function<bool()>& stopAsked)
{
    QElapsedTimer elapsed;
    elapsed.start();
    m_cancelled = false;
    QEventLoop loop;
    m_loop = &loop;
    QTimer tick;
    tick.setSingleShot(true);
    QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Each turn blocks in the loop until the tick or the end of the time,
    // whichever comes first, or until cancel() quits it.
    while (!m_cancelled && !stopAsked()) {
        const qint64 left = ms - elapsed.elapsed();
        if (left <= 0)
            break;
        tick.start(int(std::min<qint64>(left, kTickMs)));
        loop.exec();
    }
    m_loop = nullptr;
    return !m_cancelled && !stopAsked() && elapsed.elapsed() >= ms;
}

void PaceWait::cancel()
{
    m_cancelled = true;
    if (m_loop)
        m_loop->quit();
}
