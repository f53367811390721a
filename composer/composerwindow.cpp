#include "composer/composerwindow.h"

#include "composer/findreplace.h"
#include "platform/application.h"
#include "platform/error.h"
#include "platform/fileio.h"
#include "platform/guard.h"
#include "platform/memotext.h"
#include "platform/prompts.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include <new>

using namespace composer;

namespace {

// What the editor shows until the user opens a file: the file layout.
const char* const kInstructions =
    "THE FIRST LINE WILL BE THE SUBJECT\n"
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
    options.filter = QStringLiteral("Skyvane Email Message files (*.ems)|*.EMS");
    options.defaultExt = QStringLiteral(".ems");
    options.initialDir = Application::programFolder();
    options.fileName = fileName;
    return options;
}

EditorText editorText(const QPlainTextEdit& editor)
{
    const QTextCursor cursor = editor.textCursor();
    return {editor.document()->toRawText(), cursor.anchor(), cursor.position()};
}

// Copies what the search did into the editor, as one step to undo.
void apply(QPlainTextEdit& editor, const FindReplace& search)
{
    QTextCursor cursor(editor.document());
    const Replacement change = search.change();
    if (!change.text.isEmpty()) {
        cursor.setPosition(int(change.position));
        cursor.setPosition(int(change.position + change.length), QTextCursor::KeepAnchor);
        cursor.insertText(change.text);
    }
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
    move(208, 135);
    resize(427, 273);

    richedit = new QPlainTextEdit(this);
    richedit->setObjectName(QStringLiteral("richedit"));
    richedit->setAccessibleName(QStringLiteral("Message"));
    QFont font = richedit->font();
    font.setPointSize(10);
    richedit->setFont(font);
    QPalette black = richedit->palette();
    black.setColor(QPalette::Text, Qt::black);
    richedit->setPalette(black);
    richedit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    richedit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    richedit->setPlainText(QString::fromLatin1(kInstructions));

    ReplaceDialog1 = new ReplaceDialog(this);
    connect(ReplaceDialog1, &ReplaceDialog::findNextClicked, this, guarded([this] { ReplaceDialog1Find(); }));
    connect(ReplaceDialog1, &ReplaceDialog::replaceClicked, this, [this](ReplaceDialog::Action action) {
        runGuarded([&] { ReplaceDialog1Replace(action); });
    });

    auto* buttons = new QHBoxLayout;
    const auto icon = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };
    buttons->addWidget(addButton("ToolbarButton973", QStringLiteral("Open"), icon(QStyle::SP_DialogOpenButton),
                                 &ComposerWindow::ToolbarButton973Click));
    buttons->addWidget(addButton("ToolbarButton971", QStringLiteral("Save"), icon(QStyle::SP_DialogSaveButton),
                                 &ComposerWindow::ToolbarButton971Click));
    buttons->addWidget(addButton("ToolbarButton974", QStringLiteral("Replace"),
                                 icon(QStyle::SP_FileDialogContentsView),
                                 &ComposerWindow::ToolbarButton974Click));
    buttons->addWidget(addButton("ToolbarButton972", QStringLiteral("Close"), icon(QStyle::SP_DialogCloseButton),
                                 &ComposerWindow::ToolbarButton972Click));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    buttons->setContentsMargins(6, 0, 6, 0);
    layout->addWidget(richedit, 1);
    layout->addLayout(buttons);
}

QToolButton* ComposerWindow::addButton(const char* name, const QString& caption, const QIcon& icon,
                                             void (ComposerWindow::*handler)())
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setText(caption);
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(button, &QToolButton::clicked, this, guarded([this, handler] { (this->*handler)(); }));
    return button;
}

void ComposerWindow::ToolbarButton973Click()
{
    FileDialogOptions options = messageFileDialog(QStringLiteral("Mail Composer - Open mail message file"),
                                                  m_lastOpened);
    options.mustExist = true;
    const QString path = Application::prompts().openFile(options);
    if (path.isEmpty())
        return;
    m_lastOpened = path;
    richedit->clear();
    try {
        setMemoText(richedit, fileio::readFile(path));
    } catch (const std::bad_alloc&) {
        richedit->clear();
        throw AppError(QStringLiteral("Failed to Load Stream"));
    }
    setWindowTitle(path);
}

void ComposerWindow::ToolbarButton971Click()
{
    const QString path = Application::prompts().saveFile(
        messageFileDialog(QStringLiteral("Mail Composer - Save mail message file"), m_lastOpened));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    try {
        bytes = memoText(richedit);
    } catch (const std::bad_alloc&) {
        throw AppError(QStringLiteral("Failed to Save Stream"));
    }
    fileio::saveFile(path, bytes);
}

void ComposerWindow::ToolbarButton974Click()
{
    ReplaceDialog1->present();
}

void ComposerWindow::ToolbarButton972Click()
{
    close();
}

void ComposerWindow::ReplaceDialog1Find()
{
    if (!ReplaceDialog1->findText().isEmpty())
        ReplaceAndFindNext(QString());
}

void ComposerWindow::ReplaceDialog1Replace(ReplaceDialog::Action action)
{
    if (ReplaceDialog1->findText().isEmpty())
        return;
    if (action == ReplaceDialog::Action::Replace)
        ReplaceAndFindNext(ReplaceDialog1->replaceText());
    if (action == ReplaceDialog::Action::ReplaceAll) {
        ReplaceAllRunning = true;
        ReplaceAndFindNext(ReplaceDialog1->replaceText());
    }
}

// The steps run on a copy of the text, repeated while Replace All runs, and
// the editor takes all the replacements in one change at the end.
void ComposerWindow::ReplaceAndFindNext(const QString& replacement)
{
    FindReplace search(editorText(*richedit),
                       {ReplaceDialog1->findText(), ReplaceDialog1->matchCase(), ReplaceDialog1->wholeWord()});
    bool found;
    do
        found = search.replaceAndFindNext(replacement);
    while (found && ReplaceAllRunning);
    apply(*richedit, search);
    richedit->setFocus();
    if (found) {
        richedit->ensureCursorVisible();
        return;
    }
    ReplaceAllRunning = false;
    Application::prompts().message(search.notFoundMessage());
}
