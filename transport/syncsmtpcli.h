#pragma once

#include "transport/smtpcli.h"

#include <QDeadlineTimer>
#include <QTimer>

// Blocking forms of the client's requests. Each starts its request and
// waits in the event loop (socket notifications, completions and, with
// MultiThreaded false, the user interface all go on being served) until the
// client is ready again or Timeout passes; it returns true when the request
// succeeded. Refusals, failures, the time limit and the application
// terminating all give false; exceptions never leave these calls.
//
// The wait may run any other handler of the thread, including one that uses
// this client: a request gets "SMTP component not ready", and Abort ends the
// waiting call with false.
class TSyncSmtpCli : public TSmtpCli {
public:
    explicit TSyncSmtpCli(QObject* parent = nullptr, std::unique_ptr<ClientSocket> socket = {});

    qint32 Timeout = 15;        // seconds for one call; 0 or less: no limit
    bool MultiThreaded = false; // wait on the calling thread's own event dispatcher

    // True when the client is back in csReady with RequestResult 0. At the
    // time limit, or when the application is terminating, it aborts the
    // connection and gives false with ErrorMessage "426 Timeout".
    virtual bool WaitForCompletion();
    virtual bool ConnectSync();
    virtual bool HeloSync();
    virtual bool VrfySync();
    virtual bool MailFromSync();
    virtual bool RcptToSync();
    virtual bool DataSync();
    virtual bool QuitSync();
    virtual bool RsetSync();
    virtual bool AbortSync();
    virtual bool OpenSessionSync();
    virtual bool SendMailSync();

private:
    bool RunSync(void (TCustomSmtpClient::*request)());
    void WaitForEvents();

    QDeadlineTimer m_timeStop; // monotonic, so the limit holds however long the machine has run
    QTimer m_wakeUp;           // wakes the blocked wait at the deadline
};
