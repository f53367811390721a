#include "addrspec.h"

namespace addrspec {

namespace {

// Control characters and, beyond ASCII, the C1 controls and every blank
// or line separator Unicode has.
bool isControl(char16_t c)
{
    if (c < 0x20 || c == 0x7F)
        return true;
    if (c < 0x80)
        return false;
    switch (QChar::category(char32_t(c))) {
    case QChar::Other_Control:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph: return true;
    default: return false;
    }
}

// The characters of an unquoted local part: RFC 5321's atext and ".", and
// any non-ASCII character (RFC 6531).
bool isAtomChar(char16_t c)
{
    if (c >= 0x80)
        return !isControl(c);
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QStringView(u"!#$%&'*+-/=?^_`{|}~.").contains(QChar(c));
}

// "…" with qtextSMTP and quoted pairs inside (RFC 5321 4.1.2).
bool isQuotedString(QStringView text)
{
    if (text.size() < 2 || text.front() != u'"' || text.back() != u'"')
        return false;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (isControl(c))
            return false;
        if (c == u'"')
            return false;
        if (c == u'\\' && (++i + 1 >= text.size() || isControl(text[i].unicode())))
            return false; // a backslash quotes the next character, which must be there
    }
    return true;
}

bool isLocalPart(QStringView local)
{
    if (local.startsWith(u'"'))
        return isQuotedString(local);
    if (local.isEmpty())
        return false;
    for (const QChar c : local)
        if (!isAtomChar(c.unicode()))
            return false;
    return true;
}

// Labels of letters, digits and hyphens (or non-ASCII, an IDN in its
// U-label form) with no empty one, or an address literal "[…]".
bool isDomain(QStringView domain)
{
    if (domain.startsWith(u'[')) {
        if (domain.size() < 3 || !domain.endsWith(u']'))
            return false;
        for (const QChar c : domain.mid(1, domain.size() - 2)) {
            const char16_t u = c.unicode();
            if (u <= u' ' || u >= 0x7F || u == u'[' || u == u']' || u == u'\\')
                return false;
        }
        return true;
    }
    qsizetype labelLength = 0;
    for (const QChar c : domain) {
        const char16_t u = c.unicode();
        if (u == u'.') {
            if (labelLength == 0)
                return false;
            labelLength = 0;
            continue;
        }
        const bool letDigHyp = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '-';
        if (u < 0x80 ? !letDigHyp : isControl(u))
            return false;
        ++labelLength;
    }
    return labelLength > 0;
}

} // namespace

bool isAddrSpec(const QString& address)
{
    const qsizetype at = address.lastIndexOf(u'@');
    if (at <= 0)
        return false;
    return isLocalPart(QStringView(address).left(at)) && isDomain(QStringView(address).mid(at + 1));
}

} // namespace addrspec
