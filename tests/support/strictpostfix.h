#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <utility>

namespace testsupport {

// A private Postfix on 127.0.0.1, strict as large receivers run it (8-bit
// data in headers refused, 8-bit bodies only when declared, RFC 5321
// envelopes, a valid and fully qualified EHLO name required), for the life
// of the object. Its configuration, queue, log and mail live in a folder of
// its own; the system's instance is not touched. Every address in
// domains() is delivered into one Maildir; any other domain is refused.
class StrictPostfix {
public:
    struct Options {
        // Answers to RCPT TO chosen by the local part: a recipient whose
        // local part is the key followed by digits (or nothing) gets the
        // answer, e.g. {"refused", "550 5.1.1 No such user here"}; 421
        // closes the connection after it (access(5)).
        QList<std::pair<QString, QByteArray>> recipientAnswers;
        bool pipelining = true; // false: PIPELINING is not offered
    };

    static const QStringList& domains();
    // Why no instance can run here (Postfix missing, or no root to start
    // it); empty when one can.
    static QString unavailableReason();

    StrictPostfix() : StrictPostfix(Options{}) {}
    explicit StrictPostfix(const Options& options);
    ~StrictPostfix(); // stops the instance and waits until it is gone
    StrictPostfix(const StrictPostfix&) = delete;
    StrictPostfix& operator=(const StrictPostfix&) = delete;

    // True when it listens; otherwise failure() tells why.
    bool running() const { return m_port != 0; }
    QString failure() const { return m_failure; }
    quint16 port() const { return m_port; }
    QString portText() const { return QString::number(m_port); }

    // Waits up to timeoutMs until at least count messages are delivered and
    // returns every delivered message as stored, in no particular order.
    QList<QByteArray> waitForDelivered(int count, int timeoutMs = 30000) const;
    // The Maildir that Postfix's virtual delivery writes (cur/, new/, tmp/).
    QString maildir() const;
    // The instance's log, for the reason of a refusal.
    QString log() const;
    // What the log says became of each recipient, by address: the code and
    // enhanced status of the last refusal of its RCPT TO ("550 5.1.1"), or
    // "sent" once its message was delivered (the last of these in the log).
    QHash<QString, QString> recipientVerdicts() const;

private:
    bool start(quint16 port);
    bool postfix(const QString& command) const;
    void stop();

    QTemporaryDir m_dir;
    quint16 m_port = 0;
    QString m_failure;
};

} // namespace testsupport
