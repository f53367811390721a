#pragma once

#include <QString>
#include <QStringView>

// A merge field's value put into a Markdown text, so that it shows as it
// is in the HTML part: the value is never Markdown or markup of its own.
namespace markdown {

// The value as literal Markdown text: every ASCII punctuation character
// backslash-escaped (so "<script>" and "**" show as typed), line breaks
// as blanks (a value cannot start a block of its own).
QString literalText(const QString& value);

// The value inside a link target: percent-encoded in UTF-8 but for RFC
// 3986's unreserved characters, so that it cannot end the target or the
// attribute it becomes ("\"><img src=x>" stays part of the URL).
QString linkTargetText(const QString& value);

// True when the field at position of markdown stands in a link's target:
// the destination of "[text](…)", an autolink "<https://…>", or a bare
// URL (http://, https://, mailto:, www.) that runs up to it.
bool inLinkTarget(QStringView markdown, qsizetype position);

// The value as it goes into markdown at position: linkTargetText inside a
// link target, else literalText.
QString fieldText(QStringView markdown, qsizetype position, const QString& value);

} // namespace markdown
