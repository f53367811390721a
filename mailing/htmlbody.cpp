#include "mailing/htmlbody.h"

#include "markdown/htmldocument.h"

#include <QLocale>

namespace htmlbody {

QByteArray htmlPart(const QStringList& filledRows, const QString& subject, const QString& unsubscribeUrl)
{
    return markdown::htmlDocument(filledRows.join(QLatin1Char('\n')),
                                  {subject, QLocale().bcp47Name(), unsubscribeUrl});
}

} // namespace htmlbody
