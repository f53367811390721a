#pragma once

#include "app/listunsubscribe.h"
#include "listmanager/suppression.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <exception>

class ActivityLog;
class TCustomSmtpClient;
class TSyncSmtpCli;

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
    // The List-Unsubscribe header as set up.
    virtual listunsubscribe::Options unsubscribeOptions() = 0;

    // The mail server's host as set up.
    virtual QString host() = 0;
    // Puts the server, its security and the login into the client; false
    // when a password was wanted and its box was cancelled.
    virtual bool applyServerSettings(TCustomSmtpClient& client) = 0;
    // Shows the mail-server setup.
    virtual void showSetup() = 0;

    // A line of the run's report; the SMTP echo goes to displayRolling(),
    // which clears a full display area first.
    virtual void display(const QString& line) = 0;
    virtual void displayRolling(const QString& line) = 0;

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
};

// The send run: the message to every address of the list, one SMTP session
// for the whole list and one transaction per recipient, so that every
// recipient gets a message addressed to it alone; a failed recipient is
// counted and logged and the session opened afresh.
//
// The run drives a synchronous client, which keeps the window's messages
// flowing while it waits, so sendEmails() and abortTransaction() also run
// nested inside a running sendEmails(). The client's body, command and
// reply events belong to the run for its whole life.
class SendRun {
public:
    SendRun(SendRunWindow& window, TSyncSmtpCli& client, ActivityLog& log);
    ~SendRun();
    SendRun(const SendRun&) = delete;
    SendRun& operator=(const SendRun&) = delete;

    // "Send Emails": after the connection question and the host check,
    // runs the whole list, or asks the run in progress to stop before its
    // next recipient.
    void sendEmails();
    // The abort command: once the user agrees, drops the transaction in
    // progress, which then fails; the run goes on with a new session.
    void abortTransaction();
    // The window is closing: the run stops once the transaction in flight
    // has ended, without another recipient or session and without
    // "Canceled".
    void stopForClose() { m_closing = true; }

    // From the start of a run to its end, also while a cancelled run
    // finishes its transaction.
    bool running() const { return m_running; }

private:
    bool checksPass();
    void sendToList();
    bool openSession();
    void reportOpeningFailure();
    bool skipsUnsubscribed(const QString& address);
    bool sendTo(const QString& address);
    void addUnsubscribeHeader(QStringList& header);
    bool recoverAfterFailure(const QString& address);
    bool dropSession();
    bool ending() const;
    void endRun(int sent, int failed);
    void writeCaught(const std::exception& error);

    void prepareBody();
    void getData(int lineNum, char* msgLine, int maxLen, bool& more);
    void echo(const QString& line);

    SendRunWindow& m_window;
    TSyncSmtpCli& m_client;
    ActivityLog& m_log;
    bool m_running = false;
    bool m_cancelRequested = false; // a second "Send Emails" asked the run to stop
    bool m_closing = false;         // stopForClose() was called
    QStringList m_sentRows;         // the rows m_bodyLines were made from
    QList<QByteArray> m_bodyLines;  // the lines of the message being sent, as they go out
    Suppression m_unsubscribed;     // read at the start of each run
};
