#pragma once

#include "composer/replacedialog.h"
#include "platform/textcodec.h"

#include <QString>
#include <QWidget>

class MarkdownPreview;
class QCloseEvent;
class QPlainTextEdit;
class QTimer;
class QToolButton;
namespace composer {
class FindReplace;
}

// The message composer: a small editor for message files (the first line is
// the subject) with find and replace. It shares nothing with the main
// window's message area; text moves between them only through files.
class ComposerWindow : public QWidget {
    Q_OBJECT
    friend struct FormNames; // the table of form names reads the controls

public:
    explicit ComposerWindow(QWidget* parent = nullptr);

    // The command handlers; the buttons and the dialog run them through the
    // error guard.
    void onOpenMessage();
    void onSaveMessage();
    void onShowReplace(); // shows the find-and-replace dialog
    void onCloseWindow();
    void onFindNext();
    void onReplace(ReplaceDialog::Action action);

    // Replaces the selection when it is the current match, then selects the
    // next occurrence of the dialog's find text, or tells the user there is
    // none. An empty replacement only finds.
    void replaceAndFindNext(const QString& replacement);
    // Replaces every occurrence from the start of the text and tells how
    // many, or that there is none. An empty replacement replaces nothing.
    void replaceAll(const QString& replacement);

    // The main window's message format: with Markdown the preview toggle is
    // available; with plain text it is off and the preview hidden.
    void setMarkdownMessages(bool markdown);
    // Shows or hides the preview beside the editor (the toggle's handler).
    void onTogglePreview(bool shown);

    QPlainTextEdit* editor() const { return m_editor; }
    MarkdownPreview* preview() const { return m_preview; }
    ReplaceDialog* replaceDialog() const { return m_replaceDialog; }
    // The text changed since it was last opened or saved.
    bool hasUnsavedChanges() const;

protected:
    // Asks before unsaved changes are thrown away.
    void closeEvent(QCloseEvent* event) override;

private:
    // Asks "Save changes to FILE?" when there are unsaved changes and saves
    // on Yes. False when the user cancels, the save included.
    bool mayDiscardChanges();
    // A search over the editor's text with the dialog's find text and options.
    composer::FindReplace search() const;
    QToolButton* makeButton(const char* name, const QString& caption, const QIcon& icon,
                            void (ComposerWindow::*handler)());

    QPlainTextEdit* m_editor;
    QToolButton* m_openButton;
    QToolButton* m_saveButton;
    QToolButton* m_replaceButton;
    QToolButton* m_closeButton;
    QToolButton* m_previewButton; // "Markdown Preview", a toggle
    MarkdownPreview* m_preview;
    QTimer* m_previewTimer; // the preview follows typing a moment later, once
    ReplaceDialog* m_replaceDialog;
    QString m_lastOpened; // the file last chosen in the Open dialog
    // The encoding of the file last opened; saves keep it while the text
    // fits it.
    textcodec::TextEncoding m_fileEncoding = textcodec::TextEncoding::Utf8;
};
