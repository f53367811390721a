#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace datetime {

// "yyyy/mm/dd hh:nn:ss " with a 24-hour clock and the blank at the end.
QString logTimeStamp(const QDateTime& moment);

// The system's short date format.
QString shortDate(const QDate& date);

} // namespace datetime
