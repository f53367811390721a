#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace markdown {

// The HTML of a Markdown text (CommonMark with GitHub's tables, autolinks
// and strikethrough), in UTF-8, for the body of a mail message:
// - raw HTML in the text is text: "<b>" shows as "<b>", never as markup;
// - an image shows as its description, never fetched (a mail reader would
//   load it from afar, which tells the sender who read the message);
// - a link keeps its target only when it is http:, https: or mailto:; other
//   links (javascript:, data:, file:, relative ones) are their text alone;
// - tables, code and quotes carry inline styles, since many mail readers
//   drop style sheets.
// The output holds no entity but &amp; &lt; &gt; &quot;: named and numeric
// references in the text are written as the characters they stand for.
QByteArray htmlOf(QByteArrayView utf8Markdown);

} // namespace markdown
