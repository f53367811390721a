#pragma once

#include "lists/suppression.h"
#include "mailing/daycount.h"
#include "mailing/htmlbody.h"
#include "mailing/listunsubscribe.h"
#include "mailing/messageformat.h"
#include "mailing/recipientmessage.h"
#include "mailing/sendjournal.h"
#include "mailing/sendpace.h"
#include "mailing/sendreport.h"
#include "transport/recipientresult.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

class ActivityLog;
class TCustomSmtpClient;
class TSyncSmtpCli;

// The host a setup starts with: it names no server (the .invalid domain is
// reserved, RFC 2606), and a send run refuses to start while the host is
// exactly this text.
inline constexpr char kPlaceholderHost[] = "smtp.your-provider.invalid";
inline bool hostIsSetUp(const QString& host)
{
    return !host.isEmpty() && host != QLatin1String(kPlaceholderHost);
}

// What a send run needs of the window that holds it. Everything is asked
// for at the moment it is needed: while the client waits for the server,
// the window's other commands run and may change any of it.
class SendRunWindow {
public:
    virtual ~SendRunWindow() = default;

    // The recipients as the list holds them now.
    virtual qsizetype addressCount() = 0;
    virtual QString address(qsizetype index) = 0;

    // The sender and message fields.
    virtual QString fromAddress() = 0;
    virtual QString subject() = 0;
    virtual QString signOn() = 0;
    // The body rows as the message area shows them.
    virtual QStringList bodyRows() = 0;
    // What the rows are: with Markdown each message also has an HTML part.
    virtual MessageFormat messageFormat() { return MessageFormat::PlainText; }

    // The files to attach, named as typed; merge fields allowed.
    virtual QStringList attachmentPaths() { return {}; }

    // The list's header (empty for a list of bare addresses) and the cells
    // of a row in the header's order, for the merge fields.
    virtual QStringList columnNames() { return {}; }
    virtual QStringList rowCells(qsizetype /*index*/) { return {}; }

    // The mail server's host as set up.
    virtual QString host() = 0;
    // Puts the server, its security and the login into the client; false
    // when a password was wanted and its box was cancelled.
    virtual bool applyServerSettings(TCustomSmtpClient& client) = 0;
    // After the server refused the session's sign-in: true when a fresh
    // access token is in the client for one more try.
    virtual bool renewSignIn(TCustomSmtpClient& /*client*/) { return false; }
    // Shows the mail-server setup.
    virtual void showSetup() = 0;

    // A line of the run's report; the SMTP echo goes to displayRolling(),
    // which clears a full display area first.
    virtual void display(const QString& line) = 0;
    virtual void displayRolling(const QString& line) = 0;
    // False for a front end that shows nothing of the SMTP dialogue: the
    // run then makes no echo lines for displayRolling().
    virtual bool showsDialogue() { return true; }

    // "sent/failed/list size", once per recipient, and "Failed: " with the
    // counts when a session could not be opened. The caption changes far
    // more often than a screen can show: the window may paint it paced
    // between beginProgress() and endProgress(), the newest text last.
    // widest is the widest caption the run may show.
    virtual void beginProgress(const QString& widest) = 0;
    virtual void showProgress(const QString& text) = 0;
    virtual void endProgress() = 0;

    // The abort command is available.
    virtual void enableAbort(bool enabled) = 0;

    // The address file the list was loaded from or is saved to; empty when
    // none. It names the run's report.
    virtual QString listFileName() = 0;
    // The pace, the day's limit and the retries as set up.
    virtual SendLimits limits() = 0;
    // The List-Unsubscribe header as set up.
    virtual listunsubscribe::Options unsubscribeOptions() = 0;

    // What became of a recipient once it is settled for this run, as its
    // row of the report says: sent, refused, deferred or unknown after its
    // last transaction, or skipped (unsubscribed, or reached by an earlier
    // run). A front end that lists outcomes as they come takes it.
    virtual void recipientSettled(const QString& /*address*/, const RecipientResult& /*result*/) {}
};

// The send run: the message to every address of the list, one SMTP session
// for the whole list and one transaction per recipient, so that every
// recipient gets a message addressed to it alone; a failed recipient is
// counted and logged and the session opened afresh.
//
// Transactions keep to the set pace and the day's limit of the account; a
// recipient refused for now (4xx) is tried again after the pass, each round
// on a fresh session. A journal of the message beside the program's files
// tells a later run of it, from any list, who already has it, and each run
// writes a report with a row for each recipient.
//
// The run drives a synchronous client, which keeps the window's messages
// flowing while it waits, so sendEmails() and abortTransaction() also run
// nested inside a running sendEmails(). The client's command, reply,
// header and end-of-data events belong to the run for its whole life, and
// the client takes the body as the window's rows; what became of each
// recipient is the client's own report (Recipients()).
class SendRun {
public:
    SendRun(SendRunWindow& window, TSyncSmtpCli& client, ActivityLog& log);
    ~SendRun();
    SendRun(const SendRun&) = delete;
    SendRun& operator=(const SendRun&) = delete;

    // "Send Emails": refuses an empty list before anything is asked; after
    // the connection question and the host check, runs the whole list, or
    // asks the run in progress to stop before its next recipient.
    void sendEmails();
    // The abort command: once the user agrees, drops the transaction in
    // progress, which then fails; the run goes on with a new session.
    void abortTransaction();
    // The window is closing: the run stops once the transaction in flight
    // has ended, without another recipient or session and without
    // "Canceled".
    void stopForClose()
    {
        m_closing = true;
        m_wait.cancel();
    }

    // From the start of a run to its end, also while a cancelled run
    // finishes its transaction.
    bool running() const { return m_running; }

    // A rehearsal runs every check of a real run (the suppression file, the
    // journal's questions, the client's refusals) against whatever server
    // the client's socket plays, but writes neither the journal, nor the
    // day's count, nor a report, and keeps to no day's limit: nothing it
    // does counts as sent.
    void setRehearsal(bool on) { m_rehearsal = on; }

    // The window's run reopens the log after each recipient, so that a log
    // moved away or deleted while the window is open is made anew at once.
    // A front end that is one process for one run may keep it open from
    // its first line to the run's end instead: the lines, and their order,
    // are the same.
    void setLogKeptOpen(bool on) { m_logKeptOpen = on; }

    // How the last run ended, for a front end that tells "nothing sent"
    // from "some failed" or "the day's limit".
    struct Ending {
        int sent = 0;
        int failed = 0;             // refused, deferred or unknown after its last transaction
        bool sessionOpened = false; // the run got as far as its first session
        bool listDone = false;      // every recipient had its transactions
        bool dailyLimit = false;    // the day's limit ended the run
        bool stopped = false;       // stopForClose() ended it
        QString openingFailure;     // why the last session that could not be opened failed, as shown
        QString reportPath;         // the run's report, when it has rows
    };
    const Ending& lastRun() const { return m_lastRun; }

private:
    // The counts of the run, each recipient counted once by its last outcome.
    struct Counts {
        int sent = 0;
        int failed = 0;
    };

    bool checksPass();
    MessageDraft draftNow();
    bool prepareFields(const MessageDraft& draft);
    bool skipsEmptyFields(const QString& address, const QStringList& cells);
    QStringList cellsOf(qsizetype index);
    RecipientMessage composeFor(const QStringList& cells);
    void sendToList();
    bool openSession();
    void reportOpeningFailure();
    TSmtpRcptResult sendTo(const QString& address, const RecipientMessage& message, const QString& logLine);
    bool recoverAfterFailure(const QString& address, const TSmtpRcptResult& result);
    bool dropSession();
    void quitAtEnd();
    void endRun(int sent, int failed);
    void writeCaught(const std::exception& error);
    void say(const QString& line);
    void reopenLog();
    bool ending() const;
    bool skipsUnsubscribed(const QString& address);
    void prepareUnsubscribeHeader(const QString& from, const QString& recipient);
    void prepareHtmlPart(const QString& recipient, const RecipientMessage& message);

    // The journal and the report (sendrun_journal.cpp).
    bool startBookkeeping(const MessageDraft& draft);
    bool refuseToStart(const QString& why);
    bool readSuppression();
    EarlierRun readJournals(const QStringList& paths);
    bool askWhomToLeaveOut(QStringList& settled);
    EarlierRun::State leftOutAs(const QString& address) const;
    bool skippedFromEarlierRun(const QString& address);
    void keepResult(const QString& address, const RecipientResult& result);
    void reportRow(const QString& address, const RecipientResult& result);
    void finishBookkeeping(bool listDone);
    void reportBookkeepingTrouble();

    // The pace and the retries (sendrun_pace.cpp).
    bool startDayCount();
    qsizetype unsentFrom(qsizetype index);
    bool dailyLimitReached(const std::function<qsizetype()>& left);
    bool waitUntilDue(qint64 waitMs);
    bool waitForNextTransaction();
    bool sendOne(const QString& address, const QStringList& cells, Counts& counts, bool retry);
    bool retryDeferred(Counts& counts);
    bool stopping() const;
    bool cancelNoticed();

    void echo(const QString& line);

    SendRunWindow& m_window;
    TSyncSmtpCli& m_client;
    ActivityLog& m_log;
    bool m_running = false;
    bool m_cancelRequested = false;             // a second "Send Emails" asked the run to stop
    bool m_cancelShown = false;                 // "Canceled" is in the report
    bool m_closing = false;                     // stopForClose() was called
    bool m_rehearsal = false;                   // setRehearsal()
    bool m_logKeptOpen = false;                 // setLogKeptOpen()
    Suppression m_unsubscribed;                 // read at the start of each run
    MessageTemplate m_message;                  // the draft of the last message, its fields bound to the list's columns
    bool m_skipEmptyFields = false;             // the user chose to leave out rows with an empty field
    bool m_fieldsChecked = false;               // the run started with fields, checked against the list
    QString m_draftRefusal;                     // why the message as changed during the run goes to nobody
    listunsubscribe::Header m_unsubscribeMaker; // of the sender and the options of the last message
    QStringList m_unsubscribeHeader;            // the List-Unsubscribe lines of the message being sent
    HtmlBody m_htmlBody;                        // the HTML part of a Markdown message

    // The run's bookkeeping.
    SendLimits m_limits;
    SendPace m_pace{0};
    PaceWait m_wait;
    DayCount m_dayCount;      // of the account the run's first session opened
    int m_leftToday = -1;     // messages the day's limit still allows; -1: no limit
    bool m_dailyStop = false; // the day's limit ended the run
    SendJournal m_journal;
    SendReport m_report;
    int m_reportRows = 0;
    bool m_journalTroubleShown = false;
    bool m_dayCountTroubleShown = false;
    EarlierRun m_earlier;                         // what the journals of the message say of the list
    bool m_skipEarlier = false;                   // who got it in an earlier run, or was counted so, is left out
    bool m_skipUnknown = false;                   // and who may have got it, as the user chose
    QStringList m_deferred;                       // refused for now, to try again after the pass
    QHash<QString, RecipientResult> m_lastResult; // of the deferred ones
    QHash<QString, int> m_attempts;               // transactions so far, of the deferred ones
    QHash<QString, QStringList> m_deferredCells;  // the rows of the deferred ones, when the message has fields

    QString m_current; // the recipient of the transaction in progress
    Ending m_lastRun;
};
