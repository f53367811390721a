#pragma once

#include <QByteArray>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>

#include "app/secondstamp.h"
#include "app/sendoutcome.h"

// What identifies a message for the journal: a run of the same list with
// the same message continues its journal.
struct JournalKey {
    QString listFile; // the address file's path as the window names it; may be empty
    QString from;
    QString subject;
    QStringList bodyRows;
    QStringList attachments;
};

// What an earlier run of the same list and message left in its journal.
struct EarlierRun {
    bool found = false;        // there is a journal that is not complete
    QSet<QString> delivered;   // the server took their message
    QStringList unknown;       // the program ended between "." and the reply
    int sentToday = 0;         // messages taken by the server on date today
};

// The journal of a send run: one line per event, appended and handed to the
// system as it happens, so that however the program ends (also kill -9) the
// file tells who got the message; lines reach the disk within kSyncEveryMs,
// so a power cut loses at most that much. A recipient is
// marked before the end of its DATA goes to the server; its outcome follows
// when the transaction ends. A run that reaches the end of its list writes
// a last line that makes the journal complete; a complete journal is
// started afresh by the next run.
class SendJournal {
public:
    // The journal's path in the program's data folder: the list file's name
    // and a hash of its path and of the message.
    static QString pathFor(const JournalKey& key);
    // Reads the journal at path; a missing or complete one gives found false.
    static EarlierRun read(const QString& path, QDate today);

    // Opens the journal to append to it, or emptied when fresh. False, with
    // errorText(), when it cannot be written.
    bool open(const QString& path, bool fresh);
    QString path() const { return m_file.fileName(); }
    // The recipient's message is about to end.
    void markSending(const QString& address);
    void record(const QString& address, SendOutcome outcome);
    void complete();
    void close();

    // Lines reach the disk at least this often.
    static constexpr qint64 kSyncEveryMs = 50;

    // Why the last write failed; empty while all went well.
    QString errorText() const { return m_error; }

private:
    void append(const QByteArray& kind, const QString& address);
    bool syncToDisk();

    QFile m_file;
    QString m_error;
    QElapsedTimer m_sinceSync; // invalid until the first sync
    SecondStamp m_stamp{[](const QDateTime& moment) { return moment.toUTC().toString(Qt::ISODate).toLatin1(); }};
};
