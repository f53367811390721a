#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The HTML part of a Markdown message, from rows whose merge fields are
// filled already, each value put in by markdown::fieldText (so that it
// shows as typed, and is percent-encoded inside a link's target); the text
// part takes the same rows with the values as they are.
namespace htmlbody {

// The document: the rows' Markdown rendered, the subject as its title, the
// language of the program's locale, and a visible "Unsubscribe" link to
// unsubscribeUrl at the end when it is set.
QByteArray htmlPart(const QStringList& filledRows, const QString& subject, const QString& unsubscribeUrl);

} // namespace htmlbody
