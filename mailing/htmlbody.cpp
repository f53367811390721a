#include "mailing/htmlbody.h"

#include "markdown/htmldocument.h"
#include "markdown/htmlwriter.h"

#include <QLocale>

QByteArray HtmlBody::htmlPart(const QStringList& filledRows, const QString& subject, const QString& unsubscribeUrl)
{
    if (!m_rendered || filledRows != m_rows) {
        m_rows = filledRows;
        m_bodyHtml = markdown::htmlOf(filledRows.join(QLatin1Char('\n')).toUtf8());
        m_rendered = true;
    }
    static const QString language = QLocale().bcp47Name(); // the program's locale, read once
    return markdown::htmlDocumentAround(m_bodyHtml, {subject, language, unsubscribeUrl});
}
