#include "headertext.h"

#include "transport/smtptext.h"

#include <QUrl>

namespace headertext {

namespace {

constexpr qsizetype FoldAt = 78;   // the line length RFC 5322 asks for (2.1.1)
constexpr qsizetype MaxLine = 998; // the line length it allows
constexpr qsizetype MaxWord = 75;  // an encoded-word's length (RFC 2047 2)
const QString WordStart = QStringLiteral("=?UTF-8?B?");
const QString WordEnd = QStringLiteral("?=");

bool isWsp(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Printable ASCII and blanks: what an unstructured field may carry as it is.
bool isPlainText(const QString& text)
{
    for (const QChar c : text)
        if (!isWsp(c) && (c.unicode() < 33 || c.unicode() > 126))
            return false;
    return true;
}

// The lines of a field whose value is segments, each of which starts with a
// blank: a line is ended before the segment that would take it past 78.
QStringList fold(const QString& name, const QStringList& segments)
{
    QStringList lines;
    QString line = name + QLatin1Char(':');
    bool lineHasSegment = false;
    for (const QString& segment : segments) {
        if (lineHasSegment && line.size() + segment.size() > FoldAt) {
            lines.append(line);
            line = segment;
        } else {
            line += segment;
        }
        lineHasSegment = true;
    }
    lines.append(line);
    return lines;
}

bool fitsLines(const QStringList& lines)
{
    for (const QString& line : lines)
        if (line.size() > MaxLine)
            return false;
    return true;
}

// text as B encoded-words, each preceded by a blank and holding whole
// characters. The first is sized to fit the field's first line.
QStringList encodedWords(const QString& name, const QString& text)
{
    QStringList words;
    qsizetype room = std::min(MaxWord, FoldAt - name.size() - 2); // "Name: " before the first
    QByteArray chunk;
    auto flush = [&] {
        words.append(QLatin1Char(' ') + WordStart + QString::fromLatin1(chunk.toBase64()) + WordEnd);
        chunk.clear();
        room = MaxWord;
    };
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, length).toUtf8();
        const qsizetype maxBytes = (room - WordStart.size() - WordEnd.size()) / 4 * 3;
        if (!chunk.isEmpty() && chunk.size() + bytes.size() > maxBytes)
            flush();
        chunk += bytes;
        i += length;
    }
    if (!chunk.isEmpty() || words.isEmpty())
        flush();
    return words;
}

// Plain text in segments that each start with the blanks before a word, so
// that folding only turns a blank into a line end and a blank.
QStringList plainSegments(const QString& text)
{
    QStringList segments;
    qsizetype start = 0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (isWsp(text[i]) && !isWsp(text[i - 1])) {
            segments.append(text.mid(start, i - start));
            start = i;
        }
    }
    segments.append(text.mid(start));
    segments.first().prepend(QLatin1Char(' '));
    return segments;
}

// atext of RFC 5322 3.2.3 and blanks: a display name that needs no quotes.
bool isPhraseOfAtoms(const QString& text)
{
    static const QString others = QStringLiteral("!#$%&'*+-/=?^_`{|}~ ");
    for (const QChar c : text)
        if (!c.isLetterOrNumber() && !others.contains(c))
            return false;
    return !text.startsWith(QLatin1Char(' ')) && !text.endsWith(QLatin1Char(' '));
}

QString quotedString(const QString& text)
{
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

// A display name as typed, without the quotes the user may have put round it.
QString unquoted(const QString& name)
{
    if (name.size() < 2 || !name.startsWith(QLatin1Char('"')) || !name.endsWith(QLatin1Char('"')))
        return name;
    QString text;
    for (qsizetype i = 1; i + 1 < name.size(); ++i) {
        if (name[i] == QLatin1Char('\\') && i + 2 < name.size())
            ++i;
        text += name[i];
    }
    return text;
}

QStringList displayNameSegments(const QString& name, const QString& displayName)
{
    if (!isAscii(displayName) || !isPlainText(displayName))
        return encodedWords(name, displayName);
    return {QLatin1Char(' ') + (isPhraseOfAtoms(displayName) ? displayName : quotedString(displayName))};
}

} // namespace

bool isAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() > 127)
            return false;
    return true;
}

QStringList unstructured(const QString& name, const QString& text)
{
    if (isPlainText(text) && !text.contains(QLatin1String("=?"))) {
        QStringList segments = plainSegments(text);
        // A reader drops the blanks between the colon and the value: blanks
        // the text starts with go inside an encoded-word, with the word
        // after them.
        if (!text.isEmpty() && isWsp(text.front()))
            segments = encodedWords(name, segments.takeFirst().mid(1)) + segments;
        QStringList lines = fold(name, segments);
        if (fitsLines(lines))
            return lines;
    }
    return fold(name, encodedWords(name, text));
}

QString addrSpec(const QString& value)
{
    QString text = smtptext::trimmed(value);
    const qsizetype open = text.lastIndexOf(QLatin1Char('<'));
    if (open < 0 || !text.endsWith(QLatin1Char('>')))
        return text;
    return text.mid(open + 1, text.size() - open - 2);
}

QStringList address(const QString& name, const QString& value)
{
    const QString text = smtptext::trimmed(value);
    const QString spec = asciiDomain(addrSpec(text));
    const qsizetype open = text.endsWith(QLatin1Char('>')) ? text.lastIndexOf(QLatin1Char('<')) : -1;
    const QString displayName = open < 0 ? QString() : unquoted(smtptext::trimmed(text.left(open)));
    if (displayName.isEmpty())
        return {name + QStringLiteral(": ") + (open < 0 ? spec : QLatin1Char('<') + spec + QLatin1Char('>'))};
    QStringList segments = displayNameSegments(name, displayName);
    segments.append(QStringLiteral(" <") + spec + QLatin1Char('>'));
    return fold(name, segments);
}

QString asciiDomain(const QString& address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return address;
    const QString domain = address.mid(at + 1);
    if (isAscii(domain))
        return address;
    const QByteArray ace = QUrl::toAce(domain);
    return ace.isEmpty() ? address : address.left(at + 1) + QString::fromLatin1(ace);
}

bool needsSmtpUtf8(const QString& address)
{
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    return !isAscii(at < 0 ? address : address.left(at));
}

} // namespace headertext
