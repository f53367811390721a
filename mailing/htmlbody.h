#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The HTML parts of a run's Markdown messages, from rows whose merge
// fields are filled already, each value put in by markdown::fieldText (so
// that it shows as typed, and is percent-encoded inside a link's target);
// the text part takes the same rows with the values as they are.
class HtmlBody {
public:
    // The document: the rows' Markdown rendered, the subject as its title,
    // the language of the program's locale, and a visible "Unsubscribe"
    // link to unsubscribeUrl at the end when it is set. Rows equal to the
    // last ones are not rendered again: the messages of a run without
    // fields differ only in their link.
    QByteArray htmlPart(const QStringList& filledRows, const QString& subject, const QString& unsubscribeUrl);

private:
    QStringList m_rows;
    QByteArray m_bodyHtml; // of m_rows
    bool m_rendered = false;
};
