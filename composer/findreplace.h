#pragma once

#include <QString>

#include <algorithm>
#include <cstdlib>

// The composer's find and replace, on a copy of the editor's text: the
// window hands it the text and selection, runs steps, and copies the change
// and the new selection back into the editor.
namespace composer {

struct SearchOptions {
    QString findText;
    bool matchCase = false;
    bool wholeWord = false;
};

// The editor's text, one character for each line end, and its selection
// from anchor to caret.
struct EditorText {
    QString text;
    qsizetype anchor = 0;
    qsizetype caret = 0;
};

// `length` characters of the text at `position` become `text`.
struct Replacement {
    qsizetype position = 0;
    qsizetype length = 0;
    QString text;
};

class FindReplace {
public:
    FindReplace(EditorText editor, const SearchOptions& options);

    // One step of the dialog's Find Next, Replace and Replace All; an empty
    // replacement only finds. A selection that equals the find text (letter
    // case aside) is replaced, or stepped over when there is no replacement;
    // then the next occurrence from the caret on is selected. Without Match
    // case the search runs on lower-cased texts and the replacement goes in
    // lower case. A whole word is bounded by characters that are no letter,
    // digit or underscore, or by the ends of the text. There is no
    // wrap-around: false when nothing more is found, the selection then
    // staying where the step left it.
    bool replaceAndFindNext(const QString& replacement);
    // Replace All: the steps from the start of the text, whatever the
    // selection, until nothing more is found. The number of replacements.
    qsizetype replaceAll(const QString& replacement);

    // The selection now.
    qsizetype anchor() const { return m_anchor; }
    qsizetype caret() const { return m_caret; }
    // Every replacement so far as one change of the text the search began
    // with; an empty change (length 0, no text) when nothing was replaced.
    Replacement change() const { return m_change; }
    // What the user is told when nothing more is found.
    QString notFoundMessage() const;

private:
    qsizetype selectionStart() const { return std::min(m_anchor, m_caret); }
    bool selectionIsMatch() const;
    void replaceSelection(const QString& replacement);
    qsizetype find(qsizetype from) const;
    bool wordBoundaryBefore(qsizetype at) const;

    // Replacements go forward through the text: everything before m_split
    // may have changed, everything from it on is the original text shifted
    // by m_shift. So a long Replace All never moves the rest of the text.
    QString m_text;     // the text the search began with
    QString m_searched; // the same, lower-cased without Match case
    QString m_find;     // lower-cased without Match case
    bool m_matchCase;
    bool m_wholeWord;
    qsizetype m_anchor;
    qsizetype m_caret;
    qsizetype m_split = 0;
    qsizetype m_shift = 0;
    Replacement m_change;
    qsizetype m_replaced = 0;
};

} // namespace composer
