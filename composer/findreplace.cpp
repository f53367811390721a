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

bool isWordBoundary(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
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
    m_change.length = start - m_shift + length - m_change.position;
    m_shift += replacement.size() - length;
    m_split = start + replacement.size();
    m_anchor = m_caret = m_split;
}

qsizetype FindReplace::find(qsizetype from) const
{
    if (m_find.isEmpty())
        return -1;
    const qsizetype length = m_find.size();
    for (qsizetype at = m_searched.indexOf(m_find, from - m_shift); at >= 0;
         at = m_searched.indexOf(m_find, at + 1)) {
        const qsizetype end = at + length;
        if (!m_wholeWord || (wordBoundaryBefore(at + m_shift) &&
                             (end == m_searched.size() || isWordBoundary(m_searched[end]))))
            return at + m_shift;
    }
    return -1;
}

bool FindReplace::wordBoundaryBefore(qsizetype at) const
{
    if (at == 0)
        return true;
    if (at == m_split && !m_change.text.isEmpty())
        return isWordBoundary(m_change.text.back()); // the end of the last replacement
    return isWordBoundary(m_searched[at - m_shift - 1]);
}

QString FindReplace::notFoundMessage() const
{
    return QLatin1Char('"') + m_find + QLatin1String("\" cannot be found");
}

} // namespace composer
