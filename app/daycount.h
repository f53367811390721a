#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

#include "app/secondstamp.h"

// How many messages went out through one account (the server's host and
// port and the login) since local midnight, whatever list or message they
// were: a provider's daily cap is per account. A small file per account in
// the data folder, one line per message the server took (or may have
// taken: the connection ended after its "."), appended as it happens; a
// day's first run starts it afresh.
class DayCount {
public:
    // The account's file in the data folder: a hash of host, port and
    // login, so that its name tells nothing of them.
    static QString pathFor(const QString& host, const QString& port, const QString& login);

    // Counts the account's messages since the midnight before now and opens
    // the file to count more. False, with errorText(), when it cannot be used.
    bool open(const QString& path, const QDateTime& now);
    int sentToday() const { return m_sentToday; }
    // One more message went out.
    void count();
    void close() { m_file.close(); }

    QString errorText() const { return m_error; }

private:
    QFile m_file;
    QString m_path;
    QString m_error;
    int m_sentToday = 0;
    SecondStamp m_stamp{[](const QDateTime& moment) { return moment.toUTC().toString(Qt::ISODate).toLatin1(); }};
};
