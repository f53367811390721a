#pragma once

#include <QByteArray>
#include <QString>

namespace markdown {

// What the HTML document of a message says beside its body.
struct HtmlMessage {
    QString title;          // the subject
    QString language;       // a BCP 47 tag, "en" when empty
    QString unsubscribeUrl; // a visible "Unsubscribe" link at the end when set
};

// The HTML part of a message written in Markdown: a small document in
// UTF-8 with its title, language and a viewport for small screens, and the
// body (htmlOf) in a column of readable width set by inline styles, in few
// lines. It loads nothing: no style sheet, font, image or script from
// anywhere.
QByteArray htmlDocument(const QString& markdown, const HtmlMessage& message);
// The same document around a body already rendered by htmlOf.
QByteArray htmlDocumentAround(const QByteArray& bodyHtml, const HtmlMessage& message);

} // namespace markdown
