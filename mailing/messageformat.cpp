/*
 * Turns a message format into its caption and back, so that fromName() reads whatever name()
 * returns.
 */
#include "mailing/messageformat.h"

namespace messageformat {

QString name(MessageFormat format)
{
    return format == MessageFormat::Markdown ? QStringLiteral("Markdown") : QStringLiteral("Plain text");
}

bool fromName(const QString& name, MessageFormat& format)
{
    const QString key = name.trimmed();
    for (const char* plain : {"Plain text", "plain"})
        if (key.compare(QLatin1String(plain), Qt::CaseInsensitive) == 0) {
            format = MessageFormat::PlainText;
            return true;
        }
    if (key.compare(QLatin1String("Markdown"), Qt::CaseInsensitive) == 0) {
        format = MessageFormat::Markdown;
        return true;
    }
    // format is left as the caller set it, so its earlier value stands after an unknown name.
    return false;
}

} // namespace messageformat
