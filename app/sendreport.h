#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

#include "app/secondstamp.h"
#include "app/sendoutcome.h"

// The report of one send run: a CSV file with a row for each recipient,
// written as each one's final outcome is known, so that a run that ends
// early still leaves the rows so far. Columns: address, outcome, the
// reply's code, the reply's text, the time with its zone offset, the
// reply's enhanced status code.
class SendReport {
public:
    // The report's path beside the journal: its name with the run's start,
    // and "-2", "-3"… when a report of a run started in the same second is
    // there already (a resumed run never writes over the one before).
    static QString pathFor(const QString& journalPath, const QDateTime& start);
    // One field as CSV holds it: quoted when it holds a comma, a quote or a
    // line break, and a field that a spreadsheet would take for a formula
    // (starting with = + - @, or a tab or CR) led by a single quote.
    static QString csvField(const QString& text);

    // False when the file cannot be created.
    bool open(const QString& path);
    QString path() const { return m_file.fileName(); }
    // The recipient's row, with the time now.
    void row(const QString& address, const RecipientResult& result);
    void close() { m_file.close(); }

private:
    QFile m_file;
    // With the offset of its zone, so that a row says when it was wherever it is read.
    SecondStamp m_stamp{[](const QDateTime& moment) {
        return moment.toOffsetFromUtc(moment.offsetFromUtc()).toString(Qt::ISODate).toUtf8();
    }};
};
