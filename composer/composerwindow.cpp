#include "composer/composerwindow.h"

#include "composer/findreplace.h"
#include "composer/markdownpreview.h"
#include "platform/application.h"
#include "platform/error.h"
#include "platform/filefilters.h"
#include "platform/fileio.h"
#include "platform/guard.h"
#include "platform/prompts.h"
#include "platform/widgets/buttons.h"
#include "platform/widgets/memotext.h"
#include "platform/widgets/unsavedwork.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <new>

using namespace composer;

namespace {

// The largest file the editor opens: far more than any message, and as
// much as the editor lays out in a few seconds.
constexpr qsizetype kMaxMessageFileSize = 64 << 20;

// What the editor shows until the user opens a file: the file layout.
const char* const kInstructions = "THE FIRST LINE WILL BE THE SUBJECT\n"
                                  "\n"
                                  " Type in a message you want to send by \n"
                                  "Email to everyone on your list, then click the \n"
                                  "save button.\n"
                                  "\n"
                                  " To edit an Email message, click the Open \n"
                                  "button, make your changes then click the\n"
                                  "Save button.\n"
                                  "\n"
                                  " You can make and use as many message\n"
                                  "files as you need. Just load one before you\n"
                                  "send Emails to your list.\n";

FileDialogOptions messageFileDialog(const QString& title, const QString& fileName)
{
    FileDialogOptions options;
    options.title = title;
    options.filter = filefilters::messages(QStringLiteral("Skyvane Email Message files (*.ems)|*.ems"));
    options.defaultExt = QStringLiteral(".ems");
    options.initialDir = Application::programFolder();
    options.fileName = fileName;
    return options;
}

EditorText editorText(const QPlainTextEdit& editor)
{
    // Raw text has one character for each cursor position, paragraph separators included, so the
    // cursor's offsets index the string directly.
    const QTextCursor cursor = editor.textCursor();
    return {editor.document()->toRawText(), cursor.anchor(), cursor.position()};
}

// Copies what the search did into the editor, as one step to undo.
void apply(QPlainTextEdit& editor, const FindReplace& search)
{
    QTextCursor cursor(editor.document());
    const Replacement change = search.change();
    // An empty text means that nothing was replaced; the document and its undo history then stay
    // untouched and only the selection moves.
    if (!change.text.isEmpty()) {
        cursor.beginEditBlock();
        // Position and length count in the text as it was before the search, so the change must go
        // in before the selection is set.
        cursor.setPosition(int(change.position));
        cursor.setPosition(int(change.position + change.length), QTextCursor::KeepAnchor);
        cursor.insertText(change.text);
        cursor.endEditBlock();
    }
    // Anchor and caret count in the text after the change. With "cat" replaced by "horse" in "cat
    // a cat", the change is 3 characters at 0, and the next match is selected from 8 to 11, not
    // from 6 to 9.
    cursor.setPosition(int(search.anchor()));
    cursor.setPosition(int(search.caret()), QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}

} // namespace

ComposerWindow::ComposerWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("MessageComposerForm"));
    setWindowTitle(QStringLiteral("Message Composer"));
    // A secondary window: closing it only hides it, and it never keeps the
    // program running once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    resize(427, 273);

    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("richedit"));
    m_editor->setAccessibleName(QStringLiteral("Message"));
    QFont font = m_editor->font();
    font.setPointSize(10);
    m_editor->setFont(font);
    QPalette black = m_editor->palette();
    black.setColor(QPalette::Text, Qt::black);
    m_editor->setPalette(black);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_editor->setPlainText(QString::fromLatin1(kInstructions));
    m_editor->document()->setModified(false); // the instructions are nobody's work

    m_replaceDialog = new ReplaceDialog(this);
    connect(m_replaceDialog, &ReplaceDialog::findNextClicked, this, guarded([this] { onFindNext(); }));
    connect(m_replaceDialog, &ReplaceDialog::replaceClicked, this,
            [this](ReplaceDialog::Action action) { runGuarded([&] { onReplace(action); }); });

    auto* buttons = new QHBoxLayout;
    const auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };
    m_openButton = makeButton("ToolbarButton973", QStringLiteral("Open"), icon(QStyle::SP_DialogOpenButton),
                              &ComposerWindow::onOpenMessage);
    m_saveButton = makeButton("ToolbarButton971", QStringLiteral("Save"), icon(QStyle::SP_DialogSaveButton),
                              &ComposerWindow::onSaveMessage);
    m_replaceButton = makeButton("ToolbarButton974", QStringLiteral("Replace"), icon(QStyle::SP_FileDialogContentsView),
                                 &ComposerWindow::onShowReplace);
    m_closeButton = makeButton("ToolbarButton972", QStringLiteral("Close"), icon(QStyle::SP_DialogCloseButton),
                               &ComposerWindow::onCloseWindow);
    m_previewButton = captionButton(this, "PreviewButton", QStringLiteral("Markdown Preview"));
    m_previewButton->setCheckable(true);
    m_previewButton->setEnabled(false); // until the message format is Markdown
    m_previewButton->setAutoRaise(true);
    m_previewButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_previewButton, &QToolButton::toggled, this,
            [this](bool shown) { runGuarded([&] { onTogglePreview(shown); }); });
    for (QToolButton* button : {m_openButton, m_saveButton, m_replaceButton, m_previewButton, m_closeButton})
        buttons->addWidget(button);

    m_preview = new MarkdownPreview(this);
    m_preview->setObjectName(QStringLiteral("MarkdownPreview"));
    m_preview->setAccessibleName(QStringLiteral("Markdown preview"));
    m_preview->hide();
    m_previewTimer = new QTimer(this);
    m_previewTimer->setSingleShot(true);
    m_previewTimer->setInterval(150);
    connect(m_previewTimer, &QTimer::timeout, this,
            guarded([this] { m_preview->showMessage(m_editor->toPlainText()); }));
    connect(m_editor, &QPlainTextEdit::textChanged, this, guarded([this] {
                if (!m_preview->isHidden())
                    m_previewTimer->start();
            }));
    auto* panes = new QSplitter(Qt::Horizontal, this);
    panes->setChildrenCollapsible(false);
    panes->addWidget(m_editor);
    panes->addWidget(m_preview);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    buttons->setContentsMargins(6, 0, 6, 0);
    layout->addWidget(panes, 1);
    layout->addLayout(buttons);
}

void ComposerWindow::setMarkdownMessages(bool markdown)
{
    m_previewButton->setEnabled(markdown);
    if (!markdown)
        m_previewButton->setChecked(false);
}

void ComposerWindow::onTogglePreview(bool shown)
{
    m_preview->setVisible(shown);
    m_previewTimer->stop();
    if (shown)
        m_preview->showMessage(m_editor->toPlainText());
}

// Qt does not support exceptions that leave a slot, so the click calls the handler through
// guarded().
QToolButton* ComposerWindow::makeButton(const char* name, const QString& caption, const QIcon& icon,
                                        void (ComposerWindow::*handler)())
{
    QToolButton* button = captionButton(this, name, caption);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(button, &QToolButton::clicked, this, guarded([this, handler] { (this->*handler)(); }));
    return button;
}

bool ComposerWindow::hasUnsavedChanges() const
{
    return m_editor->document()->isModified();
}

bool ComposerWindow::mayDiscardChanges()
{
    // onSaveMessage() returns nothing, and a cancelled save shows only in the modified flag, which
    // it leaves set. The check is therefore passed as a callable that can be asked again after
    // saving.
    return mayDiscardWork(
        m_lastOpened, [this] { return hasUnsavedChanges(); }, [this] { onSaveMessage(); });
}

void ComposerWindow::closeEvent(QCloseEvent* event)
{
    closeUnlessWorkIsKept(*event, [this] { return mayDiscardChanges(); });
}

void ComposerWindow::onOpenMessage()
{
    // This has to come before the file dialog and before the editor is cleared, while the old text
    // can still be saved.
    if (!mayDiscardChanges())
        return;
    FileDialogOptions options = messageFileDialog(QStringLiteral("Mail Composer - Open mail message file"),
                                                  m_lastOpened);
    options.mustExist = true;
    const QString path = Application::prompts().openFile(options);
    if (path.isEmpty())
        return;
    m_lastOpened = path;
    m_editor->clear();
    try {
        // The limit passed is 64 << 20, or 67,108,864 bytes.
        const textcodec::DecodedText text = textcodec::decodeText(fileio::readFile(path, kMaxMessageFileSize));
        setMemoText(m_editor, text.text);
        // Taken over only once the text is in the editor, so a load that throws leaves the
        // previous encoding in place.
        m_fileEncoding = text.encoding;
    } catch (const std::bad_alloc&) {
        // Drops whatever part of the text had arrived before memory ran out.
        m_editor->clear();
        throw AppError(QStringLiteral("Failed to Load Stream"));
    }
    m_editor->document()->setModified(false);
    setWindowTitle(path);
}

// Asks for a name each time, suggesting the file last opened. Saving under another name changes
// neither that suggestion nor the window title.
void ComposerWindow::onSaveMessage()
{
    const QString path = Application::prompts().saveFile(
        messageFileDialog(QStringLiteral("Mail Composer - Save mail message file"), m_lastOpened));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    try {
        // The whole text is encoded before the file is touched, so running out of memory here
        // leaves the file on disk as it was.
        bytes = textcodec::encodeText(memoText(m_editor), m_fileEncoding);
    } catch (const std::bad_alloc&) {
        throw AppError(QStringLiteral("Failed to Save Stream"));
    }
    fileio::saveFile(path, bytes);
    // Reached only when saveFile() did not throw; after a failed save the text still counts as
    // unsaved.
    m_editor->document()->setModified(false);
}

void ComposerWindow::onShowReplace()
{
    m_replaceDialog->present();
}

void ComposerWindow::onCloseWindow()
{
    // close() sends a close event, so the button asks about unsaved changes just as the window
    // frame does.
    close();
}

void ComposerWindow::onFindNext()
{
    // The empty replacement makes the step a pure search. With no find text nothing happens, not
    // even a message.
    if (!m_replaceDialog->findText().isEmpty())
        replaceAndFindNext(QString());
}

// Replace with an empty replacement field deletes nothing; it works like Find Next.
void ComposerWindow::onReplace(ReplaceDialog::Action action)
{
    if (m_replaceDialog->findText().isEmpty())
        return;
    if (action == ReplaceDialog::Action::Replace)
        replaceAndFindNext(m_replaceDialog->replaceText());
    if (action == ReplaceDialog::Action::ReplaceAll)
        replaceAll(m_replaceDialog->replaceText());
}

FindReplace ComposerWindow::search() const
{
    // Built anew for each command, so edits, a moved caret and changed options since the last step
    // all count.
    return FindReplace(editorText(*m_editor),
                       {m_replaceDialog->findText(), m_replaceDialog->matchCase(), m_replaceDialog->wholeWord()});
}

// The step runs on a copy of the text, and the editor takes its change.
void ComposerWindow::replaceAndFindNext(const QString& replacement)
{
    FindReplace step = search();
    const bool found = step.replaceAndFindNext(replacement);
    // Applied even when nothing more was found, because the step may have replaced the selection
    // first. With "cat" selected in "a cat" and "dog" as the replacement, the text becomes "a
    // dog", the caret stands at 5, and the message follows.
    apply(*m_editor, step);
    m_editor->setFocus();
    if (found) {
        m_editor->ensureCursorVisible();
        return;
    }
    Application::prompts().message(step.notFoundMessage());
}

// All the replacements reach the editor as one change, one step to undo.
void ComposerWindow::replaceAll(const QString& replacement)
{
    FindReplace all = search();
    const qsizetype replaced = all.replaceAll(replacement);
    m_editor->setFocus();
    if (replaced == 0) { // the selection stays as the user left it
        Application::prompts().message(all.notFoundMessage());
        return;
    }
    apply(*m_editor, all);
    m_editor->ensureCursorVisible();
    Application::prompts().message(QStringLiteral("Replaced ") + QString::number(replaced)
                                   + QStringLiteral(" occurrences."));
}
