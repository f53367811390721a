#pragma once

#include <QList>
#include <QString>

#include <algorithm>
#include <cstdlib>

// The composer's find and replace, on a copy of the editor's text: the
// window hands it the text and selection, runs steps, and copies the
// replacements and the new selection back into the editor.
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

    qsizetype selectionStart() const { return std::min(anchor, caret); }
    qsizetype selectionLength() const { return std::abs(caret - anchor); }
    QString selectedText() const { return text.mid(selectionStart(), selectionLength()); }
};

// A replacement made in the text: `length` characters at `position` (in the
// text as it stood just before) became `text`.
struct Replacement {
    qsizetype position;
    qsizetype length;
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
    // lower case. A whole word stands between blanks, line ends and the ends
    // of the text. There is no wrap-around: false when nothing more is found,
    // the selection then staying where the step left it.
    bool replaceAndFindNext(const QString& replacement);

    const EditorText& editor() const { return m_editor; }
    // Every replacement made so far, in order.
    const QList<Replacement>& replacements() const { return m_replacements; }
    // What the user is told when nothing more is found.
    QString notFoundMessage() const;

private:
    void replaceSelection(const QString& replacement);
    qsizetype find(qsizetype from) const;

    EditorText m_editor;
    QString m_find;     // lower-cased without Match case
    QString m_searched; // the editor's text, lower-cased without Match case
    bool m_matchCase;
    bool m_wholeWord;
    QList<Replacement> m_replacements;
};

} // namespace composer
