#pragma once

#include <QString>

// How the message's text is meant: as it stands ("Plain text", the
// default, the message of old), or as Markdown, which goes as the same
// text and an HTML part written from it (multipart/alternative).
enum class MessageFormat { PlainText, Markdown };

namespace messageformat {

// "Plain text" or "Markdown", as the format control shows it and the
// settings and the working message keep it.
QString name(MessageFormat format);
// The format a name stands for, in any letter case; "markdown" and
// "plain" as the command line spells them too. False for anything else.
bool fromName(const QString& name, MessageFormat& format);

} // namespace messageformat
