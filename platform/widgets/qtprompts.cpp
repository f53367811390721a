#include "platform/widgets/qtprompts.h"

#include "platform/application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStandardPaths>

namespace {

// Rows of a message may be separated by a lone CR.
QString boxText(QString text)
{
    // CR LF has to go first; otherwise the next line would turn its CR into a second line break.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// A text too long for the screen in a box of the same kind whose text
// scrolls, so that its buttons stay on the screen.
QMessageBox::StandardButton showLongBox(const QMessageBox& kind, const QString& caption, const QString& text,
                                        QMessageBox::StandardButtons buttons, const QSize& screen)
{
    QDialog box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    auto* layout = new QGridLayout(&box);
    if (kind.icon() != QMessageBox::NoIcon) {
        auto* picture = new QLabel(&box);
        picture->setPixmap(kind.iconPixmap());
        layout->addWidget(picture, 0, 0, Qt::AlignTop);
    }
    auto* shown = new QPlainTextEdit(text, &box);
    shown->setReadOnly(true);
    shown->setAccessibleName(caption);
    layout->addWidget(shown, 0, 1);
    auto* choices = new QDialogButtonBox(QDialogButtonBox::StandardButtons(int(buttons)), &box);
    QMessageBox::StandardButton chosen = QMessageBox::NoButton;
    QObject::connect(choices, &QDialogButtonBox::clicked, &box, [&](QAbstractButton* b) {
        chosen = QMessageBox::StandardButton(int(choices->standardButton(b)));
        box.accept();
    });
    layout->addWidget(choices, 1, 0, 1, 2);
    box.resize(screen * 3 / 4);
    box.exec();
    return chosen;
}

QMessageBox::StandardButton showBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                                    QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, caption, boxText(text), buttons, QApplication::activeWindow());
    const QScreen* screen = box.screen();
    const QSize available = screen ? screen->availableSize() : QSize();
    if (available.isValid()
        && (box.sizeHint().height() > available.height() || box.sizeHint().width() > available.width()))
        return showLongBox(box, caption, boxText(text), buttons, available);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

// The patterns as the dialog matches them, in any letter case: each once,
// in lower case, separated by blanks.
QString patternsAnyCase(const QString& patterns)
{
    QStringList all;
    for (const QString& p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        if (!all.contains(p.toLower()))
            all.append(p.toLower());
    return all.join(QLatin1Char(' '));
}

// The rest of a dialog made with its title and folder: made without its
// folder, it would list the last folder visited (or the working folder)
// first, and then the one it is given.
void prepare(QFileDialog& dialog, const FileDialogOptions& options)
{
    dialog.setNameFilters(qtNameFilters(options.filter));
    QString ext = options.defaultExt;
    // The options carry the extension with its dot, while Qt's suffix is the bare "ema".
    if (ext.startsWith(QLatin1Char('.')))
        ext.remove(0, 1);
    dialog.setDefaultSuffix(ext);
    if (!options.fileName.isEmpty())
        dialog.selectFile(options.fileName);
}

QString runDialog(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

// A dialog given no folder opens in the user's documents, not in whatever
// folder the program was started from.
QString startFolder(const FileDialogOptions& options)
{
    return options.initialDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                        : options.initialDir;
}

} // namespace

QStringList qtNameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // The patterns a description names for the reader give way to the
        // ones the dialog matches, so that each filter is named once.
        QString description = parts[i];
        const qsizetype named = description.lastIndexOf(QLatin1String(" ("));
        if (description.endsWith(QLatin1Char(')')) && named > 0)
            description.truncate(named);
        result.append(description + QLatin1String(" (") + patternsAnyCase(parts[i + 1]) + QLatin1Char(')'));
    }
    return result;
}

void QtPrompts::message(const QString& text)
{
    showBox(QMessageBox::NoIcon, Application::title(), text, QMessageBox::Ok);
}

void QtPrompts::warning(const QString& text)
{
    showBox(QMessageBox::NoIcon, Application::title(), text, QMessageBox::Ok);
}

void QtPrompts::information(const QString& text)
{
    showBox(QMessageBox::Information, Application::title(), text, QMessageBox::Ok);
}

bool QtPrompts::question(const QString& text)
{
    return showBox(QMessageBox::Information, Application::title(), text, QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

bool QtPrompts::questionDefaultNo(const QString& text)
{
    QMessageBox box(QMessageBox::Information, Application::title(), boxText(text), QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

Prompts::Answer QtPrompts::yesNoCancel(const QString& text)
{
    switch (showBox(QMessageBox::Question, Application::title(), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel; // the Cancel button, Escape or the close box
    }
}

void QtPrompts::error(const QString& text)
{
    showBox(QMessageBox::Critical, Application::title(), text + QLatin1Char('.'), QMessageBox::Ok);
}

QString QtPrompts::openFile(const FileDialogOptions& options)
{
    QFileDialog dialog(QApplication::activeWindow(), options.title, startFolder(options));
    prepare(dialog, options);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(options.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    return runDialog(dialog);
}

QString QtPrompts::saveFile(const FileDialogOptions& options)
{
    QFileDialog dialog(QApplication::activeWindow(), options.title, startFolder(options));
    prepare(dialog, options);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return runDialog(dialog);
}

QString QtPrompts::entry(const QString& text, const QString& preset)
{
    bool ok = false;
    const QString typed = QInputDialog::getText(QApplication::activeWindow(), Application::title(), text,
                                                QLineEdit::Normal, preset, &ok);
    return ok ? typed.trimmed() : QString();
}

QString QtPrompts::password(const QString& text)
{
    bool ok = false;
    const QString typed = QInputDialog::getText(QApplication::activeWindow(), Application::title(), text,
                                                QLineEdit::Password, QString(), &ok);
    return ok ? typed : QString();
}
