/*
 * Converts between a message file's Latin-1 bytes and the editor's text, line ends included.
 */
#include "composer/messagetext.h"

namespace composer {

QString editorTextOfFile(const QByteArray& bytes)
{
    QString text = QString::fromLatin1(bytes);
    // Pairs go first; otherwise each CR LF would become two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QByteArray fileOfEditorText(const QString& text)
{
    QString lines = text;
    lines.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
    lines.replace(QChar::LineSeparator, QLatin1String("\r\n"));
    return lines.toLatin1();
}

} // namespace composer
