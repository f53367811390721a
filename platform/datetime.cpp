/*
 * Formats log stamps by a fixed pattern and short dates by the system's locale.
 */
#include "datetime.h"

#include <QLocale>

namespace datetime {

QString logTimeStamp(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss "));
}

QString shortDate(const QDate& date)
{
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

} // namespace datetime
