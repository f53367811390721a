#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <functional>

#include "app/secondstamp.h"
#include "app/sendoutcome.h"

// The report of one send run: a CSV file with a row for each recipient,
// written as each one's final outcome is known, so that a run that ends
// early still leaves the rows so far. Columns: address, outcome, the
// reply's code, the reply's text, the time with its zone offset, the
// reply's enhanced status code.
class SendReport {
public:
    // The report's path for a run started at start: base (a path in the
    // data folder without extension) with the start, and "-2", "-3"… for
    // the n-th try (n from 1).
    static QString pathFor(const QString& base, const QDateTime& start, int n = 1);
    // The base of a run's reports in the data folder: the list file's name
    // in letters, digits, '.', '-' and '_' ("list" when it has none).
    static QString baseFor(const QString& listFileName);
    // One field as CSV holds it: quoted when it holds a comma, a quote or a
    // line break, and a field that a spreadsheet would take for a formula
    // (starting with = + - @, or a tab or CR) led by a single quote.
    static QString csvField(const QString& text);

    // Creates the report as a new file, never one that is there already (a
    // resumed run never writes over the one before, and a link at its name
    // never leads out of the folder): the next name when one is taken. Each
    // refusal on the way ("Cannot use PATH: a symbolic link") goes to
    // say(); false when no report could be made.
    bool create(const QString& base, const QDateTime& start, const std::function<void(const QString&)>& say);
    // Empty when create() made none.
    QString path() const { return m_path; }
    // The recipient's row, with the time now.
    void row(const QString& address, const RecipientResult& result);
    void close() { m_file.close(); }

private:
    QFile m_file;
    QString m_path;
    // With the offset of its zone, so that a row says when it was wherever it is read.
    SecondStamp m_stamp{[](const QDateTime& moment) {
        return moment.toOffsetFromUtc(moment.offsetFromUtc()).toString(Qt::ISODate).toUtf8();
    }};
};
