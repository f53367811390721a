#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

// A new list from the CSV report of a send run (one row a recipient, with
// the columns "address" and "outcome" of its header line): the addresses
// whose outcome is one of those chosen, to send to again.
namespace reportaddresses {

// The outcomes a report holds. "failed" is the name a user gives the
// report's "refused".
inline const QStringList kOutcomes{QStringLiteral("sent"), QStringLiteral("refused"), QStringLiteral("deferred"),
                                   QStringLiteral("skipped"), QStringLiteral("unknown")};
inline const QString kDefaultChoice = QStringLiteral("failed,deferred,unknown");

// "failed,deferred,unknown" as the report's outcome names; nullopt with the
// reason in *error for a name that is none ("unknown outcome 'x': choose
// from failed, sent, deferred, skipped, unknown").
std::optional<QSet<QString>> parseOutcomes(const QString& choice, QString* error);

struct Selection {
    QStringList addresses; // in the report's order, each once
    qsizetype rows = 0;    // recipient rows read
};

// The rows of the report's bytes with a chosen outcome, read as the
// program reads lists with columns (lists/csvreader.h). The quote the report
// puts before a cell a spreadsheet would take for a formula is taken off
// again; rows whose address is no addr-spec are passed over. AppError "Not
// a send report: FILE" when the header names no "address" and "outcome"
// columns, or "Not a send report: FILE (reason)" for a file that is no
// table (csv::readTable's reason).
Selection select(QByteArray csv, const QSet<QString>& outcomes, const QString& fileName);

// select() over a report file (read as the program's lists are).
Selection selectFromFile(const QString& path, const QSet<QString>& outcomes);

} // namespace reportaddresses
