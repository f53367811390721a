#pragma once

#include "composer/replacedialog.h"

#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QToolButton;

// The message composer: a small editor for message files (the first line is
// the subject) with find and replace. It shares nothing with the main
// window's message area; text moves between them only through files.
class ComposerWindow : public QWidget {
    Q_OBJECT

public:
    explicit ComposerWindow(QWidget* parent = nullptr);

    // The command handlers; the buttons and the dialog run them through the
    // error guard.
    void ToolbarButton973Click(); // Open
    void ToolbarButton971Click(); // Save
    void ToolbarButton974Click(); // Replace: shows the find-and-replace dialog
    void ToolbarButton972Click(); // Close
    void ReplaceDialog1Find();
    void ReplaceDialog1Replace(ReplaceDialog::Action action);

    // Replaces the selection when it is the current match, then selects the
    // next occurrence of the dialog's find text, or tells the user there is
    // none. An empty replacement only finds. While Replace All runs it goes
    // on until nothing more is found.
    void ReplaceAndFindNext(const QString& replacement);

    QPlainTextEdit* editor() const { return richedit; }
    ReplaceDialog* replaceDialog() const { return ReplaceDialog1; }

private:
    QToolButton* addButton(const char* name, const QString& caption, const QIcon& icon,
                           void (ComposerWindow::*handler)());

    QPlainTextEdit* richedit;
    ReplaceDialog* ReplaceDialog1;
    QString m_lastOpened; // the file last chosen in the Open dialog
    bool ReplaceAllRunning = false;
};
