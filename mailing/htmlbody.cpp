#include "mailing/htmlbody.h"

#include "markdown/htmldocument.h"

#include <QLocale>

namespace htmlbody {

QByteArray htmlPart(const QStringList& filledRows, const QString& subject, const QString& unsubscribeUrl)
{
    static const QString language = QLocale().bcp47Name(); // the program's locale, read once
    return markdown::htmlDocument(filledRows.join(QLatin1Char('\n')), {subject, language, unsubscribeUrl});
}

} // namespace htmlbody
