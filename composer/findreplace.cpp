#include "composer/findreplace.h"

namespace composer {

namespace {

// Letter by letter, so that positions stay those of the editor's text.
QString lowered(QString text)
{
    for (QChar& c : text)
        c = c.toLower();
    return text;
}

// Letters (of any script, with the marks that go with them), digits and the
// underscore make words; everything else, and the ends of the text, bound them.
bool isWordCharacter(char32_t c)
{
    return QChar::isLetter(c) || QChar::isMark(c) || QChar::isDigit(c) || c == U'_';
}

// The character that ends just before `at`, a surrogate pair read as one.
char32_t characterBefore(QStringView text, qsizetype at)
{
    const QChar last = text[at - 1];
    if (last.isLowSurrogate() && at >= 2 && text[at - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[at - 2], last);
    return last.unicode();
}

// The character that starts at `at`, a surrogate pair read as one.
char32_t characterAt(QStringView text, qsizetype at)
{
    const QChar first = text[at];
    if (first.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(first, text[at + 1]);
    return first.unicode();
}

} // namespace

FindReplace::FindReplace(EditorText editor, const SearchOptions& options)
    : m_text(std::move(editor.text)),
      m_searched(options.matchCase ? m_text : lowered(m_text)),
      m_find(options.matchCase ? options.findText : lowered(options.findText)),
      m_matchCase(options.matchCase),
      m_wholeWord(options.wholeWord),
      m_anchor(editor.anchor),
      m_caret(editor.caret)
{
}

bool FindReplace::replaceAndFindNext(const QString& replacement)
{
    const QString r = m_matchCase ? replacement : lowered(replacement);
    if (!r.isEmpty() && selectionIsMatch())
        replaceSelection(r);

    qsizetype start = selectionStart();
    if (selectionIsMatch()) {
        start += m_find.size();
        m_anchor = m_caret = start;
    }

    const qsizetype found = find(start);
    if (found < 0)
        return false;
    m_anchor = found;
    m_caret = found + m_find.size();
    return true;
}

// The selected text equals the find text, letter case aside in both modes.
bool FindReplace::selectionIsMatch() const
{
    if (std::abs(m_caret - m_anchor) != m_find.size() || m_find.isEmpty())
        return false;
    const QString selected = m_text.mid(selectionStart() - m_shift, m_find.size());
    return lowered(selected) == lowered(m_find);
}

void FindReplace::replaceSelection(const QString& replacement)
{
    const qsizetype start = selectionStart();
    const qsizetype length = std::abs(m_caret - m_anchor);
    if (m_change.text.isEmpty()) { // the first replacement
        m_change.position = start;
    } else {
        // The original text between the previous replacement and this one.
        const qsizetype from = m_change.position + m_change.length;
        m_change.text += QStringView(m_text).mid(from, start - m_shift - from);
    }
    m_change.text += replacement;
    ++m_replaced;
    m_change.length = start - m_shift + length - m_change.position;
    m_shift += replacement.size() - length;
    m_split = start + replacement.size();
    m_anchor = m_caret = m_split;
}

qsizetype FindReplace::replaceAll(const QString& replacement)
{
    m_anchor = m_caret = 0;
    while (replaceAndFindNext(replacement)) {}
    return m_replaced;
}

qsizetype FindReplace::find(qsizetype from) const
{
    if (m_find.isEmpty())
        return -1;
    const qsizetype length = m_find.size();
    for (qsizetype at = m_searched.indexOf(m_find, from - m_shift); at >= 0; at = m_searched.indexOf(m_find, at + 1)) {
        const qsizetype end = at + length;
        if (!m_wholeWord
            || (wordBoundaryBefore(at + m_shift)
                && (end == m_searched.size() || !isWordCharacter(characterAt(m_searched, end)))))
            return at + m_shift;
    }
    return -1;
}

bool FindReplace::wordBoundaryBefore(qsizetype at) const
{
    if (at == 0)
        return true;
    if (at == m_split && !m_change.text.isEmpty()) // the end of the last replacement
        return !isWordCharacter(characterBefore(m_change.text, m_change.text.size()));
    return !isWordCharacter(characterBefore(m_searched, at - m_shift));
}

QString FindReplace::notFoundMessage() const
{
    return QLatin1Char('"') + m_find + QLatin1String("\" cannot be found");
}

} // namespace composer
