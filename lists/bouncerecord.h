#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringView>

// The soft bounces of each address that is not suppressed yet: a file of
// the data folder, "bounces.txt", one line a bounce in UTF-8:
// address<TAB>yyyy-MM-dd<TAB>evidence. An address is suppressed once it has
// bounced softly on kDaysToSuppress different days; a full mailbox or a
// server that was down for a day is no reason to drop anyone.
class BounceRecord {
public:
    static constexpr int kDaysToSuppress = 3;

    // "bounces.txt" in the data folder.
    static QString defaultFileName();
    // Opened as the data folder's files are (fileio::readDataFile): a
    // missing file holds nothing, a symbolic link or a FIFO throws AppError.
    // A line that is not address, date and evidence is passed over and
    // kept for the next write.
    static BounceRecord read(const QString& fileName = defaultFileName());
    void write(const QString& fileName = defaultFileName()) const;

    // Records a soft bounce of the address on the day (once a day); the
    // number of different days it has bounced on now.
    int addSoft(const QString& address, const QDate& day, const QString& evidence);
    // The address leaves the record (it is suppressed now, or was removed).
    void forget(QStringView address);
    int days(QStringView address) const;

private:
    struct Bounce {
        QDate day;
        QString evidence;
    };
    struct Address {
        QString address; // as first recorded
        QList<Bounce> bounces;
    };
    // By Suppression::key(), and those keys in the order first met, so that
    // the file keeps its order.
    QHash<QString, Address> m_addresses;
    QStringList m_order;
    QSet<QString> m_ordered; // the keys in m_order
    QStringList m_junk;
};
