// The send run's pace, its day's limit and its retries of recipients
// refused for now.
#include "mailing/sendrun.h"

#include "mailing/activitylog.h"
#include "platform/application.h"
#include "transport/syncsmtpcli.h"

#include <QDateTime>
#include <utility>

// The run ends before its next transaction: a cancel, or the window closing.
bool SendRun::stopping() const
{
    return m_cancelRequested || ending();
}

// The account's messages of the day so far, the run's first session open:
// its host, port and login are the client's now. False when its file
// cannot be used (said); the run then sends nothing.
bool SendRun::startDayCount()
{
    if (m_rehearsal) {
        m_leftToday = -1;
        return true;
    }
    const QString path = DayCount::pathFor(m_client.Host, m_client.Port, m_client.AuthUser);
    if (!m_dayCount.open(path, QDateTime::currentDateTime())) {
        reportBookkeepingTrouble();
        return false;
    }
    m_leftToday = SendPace::leftToday(m_limits.perDay, m_dayCount.sentToday());
    return true;
}

// The recipients from index on that this run would send to.
qsizetype SendRun::unsentFrom(qsizetype index)
{
    qsizetype left = 0;
    for (qsizetype i = index; i < m_window.addressCount(); ++i) {
        if (leftOutAs(m_window.address(i)) == EarlierRun::None)
            ++left;
    }
    return left;
}

// Before a transaction: once the day's messages are used up the run stops
// and says how many recipients are left for another day (those that
// left() counts, and the ones put off).
bool SendRun::dailyLimitReached(const std::function<qsizetype()>& left)
{
    if (m_leftToday != 0)
        return false;
    say(QStringLiteral("Daily limit of %1 reached: %2 recipients left for tomorrow")
            .arg(m_limits.perDay)
            .arg(left() + m_deferred.size()));
    m_dailyStop = true;
    return true;
}

bool SendRun::waitForNextTransaction()
{
    return waitUntilDue(m_pace.msUntilDue());
}

// Waits in the event loop, the session kept open across a short wait and
// ended with QUIT before a long one; afterwards a session is open, else
// false (also when the run is to stop).
bool SendRun::waitUntilDue(qint64 waitMs)
{
    if (waitMs > 0) {
        if (!SendPace::keepsSessionAcross(waitMs))
            dropSession();
        const QString until = QDateTime::currentDateTime().addMSecs(waitMs).toString(QStringLiteral("HH:mm:ss"));
        m_window.showProgress(QStringLiteral("Waiting until ") + until);
        m_wait.waitFor(waitMs, [this] { return stopping(); });
    }
    if (stopping())
        return false;
    // An abort during the wait, or the server, may have ended the session.
    if (m_client.Connected() && m_client.State() == csReady)
        return true;
    return openSession();
}

// The recipients refused for now, round after round on a fresh session
// after a pause, until each has had its attempts; false when a session
// could not be opened or the run is to stop.
bool SendRun::retryDeferred(Counts& counts)
{
    for (int attempt = 2; attempt <= m_limits.attempts && !m_deferred.isEmpty(); ++attempt) {
        dropSession();
        if (!waitUntilDue(std::max<qint64>(m_limits.retryPauseMs, m_pace.msUntilDue()))) {
            cancelNoticed();
            return false;
        }
        const QStringList round = std::exchange(m_deferred, {});
        for (qsizetype i = 0; i < round.size(); ++i) {
            const auto restOfRound = [&] { return round.size() - i; };
            if (cancelNoticed() || ending() || dailyLimitReached(restOfRound)) {
                m_deferred += round.mid(i);
                return false;
            }
            if (!waitForNextTransaction()) {
                m_deferred += round.mid(i);
                cancelNoticed();
                return false;
            }
            if (!sendOne(round[i], m_deferredCells.value(round[i]), counts, true)) {
                m_deferred += round.mid(i + 1);
                return false;
            }
        }
    }
    return true;
}
