// The send run's journal, which lets a later run of the same list and
// message leave out who already has it, and the run's report.
#include "app/sendrun.h"

#include "app/activitylog.h"
#include "app/showntext.h"
#include "platform/application.h"
#include "platform/prompts.h"

#include <QDateTime>
#include <algorithm>

// Reads the limits and the journal of an earlier run, asks whom to leave
// out, and opens this run's journal and report; false when the user
// cancels the run.
bool SendRun::startBookkeeping()
{
    m_limits = m_window.limits();
    m_limits.attempts = std::max(1, m_limits.attempts);
    m_pace = SendPace(m_limits.perMinute);
    m_dailyStop = false;
    m_deferred.clear();
    m_lastResult.clear();
    m_attempts.clear();
    m_skipDelivered.clear();
    m_skipUnknown.clear();
    m_journalTroubleShown = false;

    const JournalKey key{m_window.listFileName(), m_window.fromAddress(), m_window.subject(), m_window.bodyRows(), {}};
    const QString journalPath = SendJournal::pathFor(key);
    const EarlierRun earlier = SendJournal::read(journalPath, QDate::currentDate());
    m_leftToday = SendPace::leftToday(m_limits.perDay, earlier.sentToday);
    bool fresh = true;
    if (earlier.found) {
        Prompts& prompts = Application::prompts();
        bool skipping = true;
        if (!earlier.delivered.isEmpty()) {
            const Prompts::Answer answer = prompts.yesNoCancel(
                QStringLiteral("%1 recipients already received this message in an earlier run. Skip them?")
                    .arg(earlier.delivered.size()));
            if (answer == Prompts::Answer::Cancel)
                return false;
            skipping = answer == Prompts::Answer::Yes;
            if (skipping)
                m_skipDelivered = earlier.delivered;
        }
        if (skipping && !earlier.unknown.isEmpty()) {
            for (const QString& address : earlier.unknown)
                say(QStringLiteral("Outcome unknown: ") + shown(address));
            if (prompts.question(QStringLiteral("%1 recipients may have received this message in an earlier run "
                                                "that ended before the server answered. Skip them?")
                                     .arg(earlier.unknown.size())))
                m_skipUnknown = QSet<QString>(earlier.unknown.cbegin(), earlier.unknown.cend());
        }
        fresh = !skipping;
    }
    if (!m_journal.open(journalPath, fresh))
        reportJournalTrouble();
    m_reportRows = 0;
    m_report.open(SendReport::pathFor(journalPath, QDateTime::currentDateTime()));
    return true;
}

// A recipient left out because an earlier run reached it; the report says so.
bool SendRun::skippedFromEarlierRun(const QString& address)
{
    if (m_skipDelivered.contains(address)) {
        reportRow(address, {SendOutcome::Skipped, 0, QStringLiteral("sent in an earlier run")});
        return true;
    }
    if (m_skipUnknown.contains(address)) {
        reportRow(address, {SendOutcome::Unknown, 0, QStringLiteral("an earlier run ended before the reply")});
        return true;
    }
    return false;
}

// The journal has every outcome at once; the report has a recipient's last,
// so one refused for now waits there until its attempts are over.
void SendRun::keepResult(const QString& address, const RecipientResult& result)
{
    m_journal.record(address, result.outcome);
    reportJournalTrouble();
    if (result.outcome == SendOutcome::Deferred && ++m_attempts[address] < m_limits.attempts) {
        m_deferred.append(address);
        m_lastResult[address] = result;
        return;
    }
    m_lastResult.remove(address);
    reportRow(address, result);
}

void SendRun::reportRow(const QString& address, const RecipientResult& result)
{
    m_report.row(address, result);
    ++m_reportRows;
}

// The ones still put off get their last outcome in the report; a run that
// reached the end of its list completes its journal. The report is named
// before the counts when it has rows.
void SendRun::finishBookkeeping(bool listDone)
{
    for (const QString& address : std::as_const(m_deferred))
        reportRow(address, m_lastResult.value(address));
    if (listDone)
        m_journal.complete();
    reportJournalTrouble();
    m_journal.close();
    m_report.close();
    if (m_reportRows > 0 && !Application::terminating())
        say(QStringLiteral("Report: ") + m_report.path());
}

// A journal that cannot be written is said once; the run goes on.
void SendRun::reportJournalTrouble()
{
    if (m_journalTroubleShown || m_journal.errorText().isEmpty())
        return;
    m_journalTroubleShown = true;
    say(m_journal.errorText());
}
