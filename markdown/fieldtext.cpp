/*
 * Turns a merge field's value into text that can be put into Markdown. What stands before the
 * field on its own line decides the form: inside a link target the value is percent-encoded,
 * elsewhere its punctuation is backslash-escaped. The functions keep no state.
 */
#include "markdown/fieldtext.h"

#include <QByteArray>

namespace markdown {

namespace {

bool isAsciiPunctuation(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '!' && u <= '/') || (u >= ':' && u <= '@') || (u >= '[' && u <= '`') || (u >= '{' && u <= '~');
}

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

bool startsUrl(QStringView token)
{
    for (const char* scheme : {"http://", "https://", "mailto:", "www."})
        if (token.startsWith(QLatin1String(scheme), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

QString literalText(const QString& value)
{
    QString text;
    // Room for the longest result, where every character gains a backslash.
    text.reserve(value.size() * 2);
    for (const QChar c : value) {
        // Each of the two characters gives a blank, so a CR LF pair becomes two.
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            text.append(QLatin1Char(' '));
            continue;
        }
        if (isAsciiPunctuation(c))
            text.append(QLatin1Char('\\'));
        text.append(c);
    }
    return text;
}

QString linkTargetText(const QString& value)
{
    // The percent codes stand for UTF-8 bytes: "é" becomes "%C3%A9". The result is ASCII, so
    // fromLatin1 loses nothing.
    return QString::fromLatin1(value.toUtf8().toPercentEncoding());
}

bool inLinkTarget(QStringView markdown, qsizetype position)
{
    const qsizetype lineStart = markdown.lastIndexOf(QLatin1Char('\n'), position - 1) + 1;
    const QStringView before = markdown.mid(lineStart, position - lineStart);

    // An inline link's destination: "](" and nothing since that ends it.
    const qsizetype destination = before.lastIndexOf(QLatin1String("]("));
    // After "[a](b/" the target so far is "b/", with nothing to end it, so the field is inside.
    // After "[a](b) c" the ")" rules this out and the check below decides.
    if (destination >= 0) {
        const QStringView target = before.mid(destination + 2);
        if (!target.contains(QLatin1Char(')')) && !target.contains(QLatin1Char(' '))
            && !target.contains(QLatin1Char('\t')))
            return true;
    }

    // An autolink or a bare URL: the run of text since the last blank,
    // "<" or "(" starts like a URL.
    qsizetype start = before.size();
    while (start > 0 && !isBlank(before[start - 1]) && before[start - 1] != QLatin1Char('<')
           && before[start - 1] != QLatin1Char('(') && before[start - 1] != QLatin1Char('>'))
        --start;
    return startsUrl(before.mid(start));
}

QString fieldText(QStringView markdown, qsizetype position, const QString& value)
{
    return inLinkTarget(markdown, position) ? linkTargetText(value) : literalText(value);
}

} // namespace markdown
