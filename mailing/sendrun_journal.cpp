// The send run's journal, which lets a later run of the same message leave
// out who already has it whatever list it comes from, and the run's report.
#include "mailing/sendrun.h"

#include "mailing/activitylog.h"
#include "mailing/showntext.h"
#include "platform/application.h"
#include "platform/error.h"
#include "platform/fileio.h"
#include "platform/prompts.h"

#include <QDateTime>
#include <algorithm>

// Reads the suppression file and the journals of this message, asks whom to
// leave out, and opens this run's journal and report; false when the run is
// not to start: the user said so, or a file of the data folder cannot be
// used (said in a line of its own).
bool SendRun::startBookkeeping(const MessageDraft& draft)
{
    m_limits = m_window.limits();
    m_limits.attempts = std::max(1, m_limits.attempts);
    m_pace = SendPace(m_limits.perMinute);
    m_dailyStop = false;
    m_deferred.clear();
    m_lastResult.clear();
    m_attempts.clear();
    m_deferredCells.clear();
    m_earlier = {};
    m_skipEarlier = false;
    m_skipUnknown = false;
    m_journalTroubleShown = false;
    m_dayCountTroubleShown = false;

    // The folder once, then each file as it is opened: neither is ever
    // followed through a symbolic link.
    const QString folderRefusal = fileio::dataFolderRefusal(Application::dataFolder());
    if (!folderRefusal.isEmpty())
        return refuseToStart(folderRefusal);
    if (!readSuppression())
        return false;

    const JournalKey key{draft.from, draft.subject, draft.bodyRows, attachmentIdentity(draft.attachments)};
    const QString journalPath = SendJournal::pathFor(key);
    const QStringList journalPaths = SendJournal::listNamedPaths(key) << journalPath;
    // The list is looked up only in a journal that is there: a first run's
    // memory does not grow with its list.
    if (SendJournal::anyPresent(journalPaths))
        m_earlier = readJournals(journalPaths);
    if (!m_earlier.refusal.isEmpty())
        return refuseToStart(m_earlier.refusal);
    QStringList settled; // unknown outcomes the user answered for
    // A close while a question was open ends the run before it starts.
    if (!askWhomToLeaveOut(settled) || ending())
        return false;
    m_reportRows = 0;
    if (m_rehearsal)
        return true; // the journal and the report stay closed
    if (!m_journal.open(journalPath))
        return refuseToStart(m_journal.errorText());
    for (const QString& address : std::as_const(settled))
        m_journal.settleUnknown(address, m_skipUnknown);
    m_report.create(SendReport::baseFor(m_window.listFileName()), QDateTime::currentDateTime(),
                    [this](const QString& line) { say(line); });
    return true;
}

// The line that says why the run does not start; the log is left closed,
// as after any run.
bool SendRun::refuseToStart(const QString& why)
{
    say(why);
    m_log.close();
    return false;
}

// Who asked to leave: the file is read line by line, and a line that is no
// address is named and passed over; a file that cannot be used stops the
// run, since nobody can tell who is in it.
bool SendRun::readSuppression()
{
    const QString path = Suppression::defaultFileName();
    try {
        m_unsubscribed = Suppression::read(path);
    } catch (const AppError& error) {
        return refuseToStart(error.text());
    }
    // A few named, so that a file of junk does not bury the run's report.
    constexpr qsizetype kNamed = 10;
    const QList<Suppression::JunkLine>& junk = m_unsubscribed.junk();
    for (const Suppression::JunkLine& line : junk.first(std::min(kNamed, junk.size())))
        say(QStringLiteral("Skipping line %1 of %2: not an e-mail address: %3")
                .arg(line.number)
                .arg(path, shown(line.text)));
    if (junk.size() > kNamed)
        say(QStringLiteral("Skipping %1 more lines of %2 that are not e-mail addresses")
                .arg(junk.size() - kNamed)
                .arg(path));
    return true;
}

// What the journals say of the list's addresses that the run would send to.
EarlierRun SendRun::readJournals(const QStringList& paths)
{
    return SendJournal::read(paths, m_window.addressCount(), [this](qsizetype i) {
        QString address = m_window.address(i);
        return m_unsubscribed.contains(address) ? QString() : address;
    });
}

// The questions about the list's recipients that the journals know of;
// false when the run is not to start. settled gets the unknown outcomes
// the user answered for.
bool SendRun::askWhomToLeaveOut(QStringList& settled)
{
    Prompts& prompts = Application::prompts();
    const qsizetype recipients = m_earlier.recipients();
    const qsizetype delivered = m_earlier.count(EarlierRun::Delivered);
    const qsizetype received = delivered + m_earlier.count(EarlierRun::Assumed);
    if (recipients > 0 && received == recipients) {
        // Everybody has it: only a deliberate Yes sends it again.
        const QString date = m_earlier.lastDelivery.toLocalTime().date().toString(Qt::ISODate);
        return prompts.questionDefaultNo(
            QStringLiteral("All %1 recipients received this message on %2. Send it to all of them again?")
                .arg(recipients)
                .arg(date));
    }
    if (delivered > 0) {
        const Prompts::Answer answer = prompts.yesNoCancel(
            QStringLiteral("%1 recipients already received this message in an earlier run. Skip them?").arg(delivered));
        if (answer == Prompts::Answer::Cancel)
            return false;
        if (answer == Prompts::Answer::No)
            return true; // everybody gets it again
    }
    m_skipEarlier = true;
    const QStringList& unknown = m_earlier.unknown;
    if (!unknown.isEmpty()) {
        for (const QString& address : unknown)
            say(QStringLiteral("Outcome unknown: ") + shown(address));
        m_skipUnknown = prompts.question(
            QStringLiteral("%1 recipients may have received this message in an earlier run "
                           "that ended before the server answered. Skip them?")
                .arg(unknown.size()));
        settled = unknown;
    }
    return true;
}

// Why an earlier run leaves address out of this one: Delivered, or Assumed
// or Unknown for one that may have it; None when it is sent to.
EarlierRun::State SendRun::leftOutAs(const QString& address) const
{
    if (!m_skipEarlier)
        return EarlierRun::None;
    const EarlierRun::State state = m_earlier.stateOf(address);
    const bool leftOut = state == EarlierRun::Delivered || state == EarlierRun::Assumed
        || (state == EarlierRun::Unknown && m_skipUnknown);
    return leftOut ? state : EarlierRun::None;
}

// A recipient left out because an earlier run reached it; the report says so.
bool SendRun::skippedFromEarlierRun(const QString& address)
{
    switch (leftOutAs(address)) {
    case EarlierRun::None:
    case EarlierRun::NotDelivered: return false;
    case EarlierRun::Delivered:
        reportRow(address, {SendOutcome::Skipped, 0, QStringLiteral("sent in an earlier run")});
        return true;
    case EarlierRun::Unknown:
    case EarlierRun::Assumed:
        reportRow(address, {SendOutcome::Unknown, 0, QStringLiteral("an earlier run ended before the reply")});
        return true;
    }
    return false;
}

// The journal has every outcome at once; the report has a recipient's last,
// so one refused for now waits there until its attempts are over. What the
// server may have taken counts for the account's day.
void SendRun::keepResult(const QString& address, const RecipientResult& result)
{
    m_journal.record(address, result.outcome);
    if (result.outcome == SendOutcome::Sent || result.outcome == SendOutcome::Unknown) {
        m_dayCount.count();
        if (m_leftToday > 0)
            --m_leftToday;
    }
    reportBookkeepingTrouble();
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
    m_window.recipientSettled(address, result);
}

// After the session's QUIT: the ones still put off get their last outcome
// in the report, and a run that reached the end of its list says so in its
// journal. The report is named before the counts when it has rows.
void SendRun::finishBookkeeping(bool listDone)
{
    for (const QString& address : std::as_const(m_deferred))
        reportRow(address, m_lastResult.value(address));
    m_earlier = {}; // a window between runs holds nothing of the list's journal
    if (listDone)
        m_journal.complete();
    reportBookkeepingTrouble();
    m_journal.close();
    m_dayCount.close();
    m_report.close();
    if (m_reportRows > 0)
        m_lastRun.reportPath = m_report.path();
    // A report that could not be made has been said at the start.
    if (m_reportRows > 0 && !m_report.path().isEmpty() && !Application::terminating())
        say(QStringLiteral("Report: ") + m_report.path());
}

// A journal or a day's count that cannot be written is said once; the run
// goes on.
void SendRun::reportBookkeepingTrouble()
{
    const auto sayOnce = [this](const QString& trouble, bool& shown) {
        if (shown || trouble.isEmpty())
            return;
        shown = true;
        say(trouble);
    };
    sayOnce(m_journal.errorText(), m_journalTroubleShown);
    sayOnce(m_dayCount.errorText(), m_dayCountTroubleShown);
}
