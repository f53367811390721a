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

bool sameIgnoringCase(const QString& a, const QString& b)
{
    return a.size() == b.size() && lowered(a) == lowered(b);
}

bool isWordBoundary(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
}

} // namespace

FindReplace::FindReplace(EditorText editor, const SearchOptions& options)
    : m_editor(std::move(editor)),
      m_find(options.matchCase ? options.findText : lowered(options.findText)),
      m_searched(options.matchCase ? m_editor.text : lowered(m_editor.text)),
      m_matchCase(options.matchCase),
      m_wholeWord(options.wholeWord)
{
}

bool FindReplace::replaceAndFindNext(const QString& replacement)
{
    const QString r = m_matchCase ? replacement : lowered(replacement);
    if (!r.isEmpty() && sameIgnoringCase(m_editor.selectedText(), m_find))
        replaceSelection(r);

    qsizetype start = m_editor.selectionStart();
    if (sameIgnoringCase(m_editor.selectedText(), m_find)) {
        start += m_find.size();
        m_editor.anchor = m_editor.caret = start;
    }

    const qsizetype found = find(start);
    if (found < 0)
        return false;
    m_editor.anchor = found;
    m_editor.caret = found + m_find.size();
    return true;
}

void FindReplace::replaceSelection(const QString& replacement)
{
    const qsizetype start = m_editor.selectionStart();
    const qsizetype length = m_editor.selectionLength();
    m_editor.text.replace(start, length, replacement);
    m_searched.replace(start, length, replacement); // already lower-cased without Match case
    m_replacements.append({start, length, replacement});
    m_editor.anchor = m_editor.caret = start + replacement.size();
}

qsizetype FindReplace::find(qsizetype from) const
{
    if (m_find.isEmpty())
        return -1;
    const qsizetype length = m_find.size();
    for (qsizetype at = m_searched.indexOf(m_find, from); at >= 0;
         at = m_searched.indexOf(m_find, at + 1)) {
        const qsizetype end = at + length;
        if (!m_wholeWord || ((at == 0 || isWordBoundary(m_searched[at - 1])) &&
                             (end == m_searched.size() || isWordBoundary(m_searched[end]))))
            return at;
    }
    return -1;
}

QString FindReplace::notFoundMessage() const
{
    return QLatin1Char('"') + m_find + QLatin1String("\" cannot be found");
}

} // namespace composer
