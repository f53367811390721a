#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "mailing/addressindex.h"
#include "mailing/disksync.h"
#include "mailing/secondstamp.h"
#include "mailing/sendoutcome.h"

// What identifies a message for the journal: whoever got a message with
// the same sender, subject, body and attachments got this one, whatever
// list they were sent from.
struct JournalKey {
    QString from;
    QString subject;
    QStringList bodyRows;
    QStringList attachments;
};

// What the journals of a message say of the addresses of a list, each
// once. The addresses are kept as the journal writes them, side by side in
// one buffer, so a list's worth costs about their size, not a text and a
// set's node for each.
struct EarlierRun {
    enum State : quint8 {
        None,         // nothing, or nothing that counts
        NotDelivered, // refused, deferred, or to be sent again
        Unknown,      // the program ended between "." and the reply; not asked yet
        Assumed,      // outcome unknown, and the user chose to count it received
        Delivered,    // the server took their message
    };

    QStringList unknown;    // the addresses in Unknown, in list order
    QDateTime lastDelivery; // the latest of those deliveries; invalid when none
    QString refusal;        // why a journal could not be used; nothing else counts then

    State stateOf(const QString& address) const;
    // The addresses in state, in list order.
    QStringList inState(State state) const;
    qsizetype count(State state) const;
    // The distinct addresses looked up.
    qsizetype recipients() const { return addresses.size(); }

    AddressIndex addresses;    // percent-encoded
    std::vector<State> states; // of each of addresses
};

// The journal of a message: one line per event of every run that sent it,
// appended and handed to the system as it happens, so that however the
// program ends (also kill -9) the file tells who got the message; lines
// reach the disk within kSyncEvery (synced by a thread of the journal's
// own, so the run never waits for the disk), so a power cut loses at most
// that much. A recipient is marked before the end of its DATA goes to the
// server; its outcome follows when the transaction ends. A run that reached
// the end of its list says so after its QUIT.
//
// A journal is only ever read for the addresses of the list about to be
// sent, line by line: its size costs time, never memory.
class SendJournal {
public:
    SendJournal() = default;
    ~SendJournal() { close(); }
    SendJournal(const SendJournal&) = delete;
    SendJournal& operator=(const SendJournal&) = delete;

    // The journal's path in the program's data folder: a hash of the message.
    static QString pathFor(const JournalKey& key);
    // Journals of this message that earlier versions named after the list
    // they sent; read with the message's own, never written.
    static QStringList listNamedPaths(const JournalKey& key);
    // What the journals at paths say of the count addresses address(0)...
    // (a missing journal says nothing; a null address is left out); a
    // delivery stands whatever follows it.
    static EarlierRun read(const QStringList& paths, qsizetype count, const std::function<QString(qsizetype)>& address);
    static EarlierRun read(const QStringList& paths, const QStringList& addresses)
    {
        return read(paths, addresses.size(), [&](qsizetype i) { return addresses[i]; });
    }
    // Something is at one of the paths, of whatever kind (read() refuses
    // what is no journal): a message that no run has sent has none, and no
    // list to look up in it.
    static bool anyPresent(const QStringList& paths);

    // Opens the journal to append to it, created when missing. False, with
    // errorText(), when it cannot be used.
    bool open(const QString& path);
    QString path() const { return m_path; }
    // The recipient's message is about to end.
    void markSending(const QString& address);
    void record(const QString& address, SendOutcome outcome);
    // The user's answer for an unknown outcome: counted as received (skip)
    // or not, so that it is asked once.
    void settleUnknown(const QString& address, bool received);
    void complete();
    void close();

    // Lines reach the disk at least this often.
    static constexpr std::chrono::milliseconds kSyncEvery{50};

    // Why the journal cannot be used, or the last write failed; empty while
    // all went well.
    QString errorText() const { return m_error; }

private:
    void append(const QByteArray& kind, const QString& address);
    bool syncToDisk();

    QFile m_file;
    QString m_path;
    QString m_error;
    DiskSync m_sync{kSyncEvery};
    bool m_unsynced = false; // written since the last sync in this thread
    QString m_encodedFrom;   // the address of the last line, and its encoding
    QByteArray m_encoded;
    SecondStamp m_stamp{[](const QDateTime& moment) { return moment.toUTC().toString(Qt::ISODate).toLatin1(); }};
};
