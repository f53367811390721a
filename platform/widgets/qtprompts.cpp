#include "platform/widgets/qtprompts.h"

#include "platform/application.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {

// Rows of a message may be separated by a lone CR.
QString boxText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QMessageBox::StandardButton showBox(QMessageBox::Icon icon, const QString& caption,
                                    const QString& text, QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, caption, boxText(text), buttons, QApplication::activeWindow());
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QString patternsAnyCase(const QString& patterns)
{
    QStringList all;
    for (const QString& p : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        for (const QString& variant : {p, p.toLower(), p.toUpper()})
            if (!all.contains(variant))
                all.append(variant);
    }
    return all.join(QLatin1Char(' '));
}

// The rest of a dialog made with its title and folder: made without its
// folder, it would list the last folder visited (or the working folder)
// first, and then the one it is given.
void prepare(QFileDialog& dialog, const FileDialogOptions& options)
{
    dialog.setNameFilters(qtNameFilters(options.filter));
    QString ext = options.defaultExt;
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

} // namespace

QStringList qtNameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        result.append(parts[i] + QLatin1String(" (") + patternsAnyCase(parts[i + 1]) + QLatin1Char(')'));
    return result;
}

void QtPrompts::message(const QString& text)
{
    showBox(QMessageBox::NoIcon, Application::title(), text, QMessageBox::Ok);
}

void QtPrompts::warning(const QString& text)
{
    showBox(QMessageBox::NoIcon, QStringLiteral("Warning"), text, QMessageBox::Ok);
}

void QtPrompts::information(const QString& text)
{
    showBox(QMessageBox::Information, QStringLiteral("Information"), text, QMessageBox::Ok);
}

bool QtPrompts::question(const QString& text)
{
    return showBox(QMessageBox::Information, QStringLiteral("Information"), text,
                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool QtPrompts::questionDefaultNo(const QString& text)
{
    QMessageBox box(QMessageBox::Information, QStringLiteral("Information"), boxText(text),
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

Prompts::Answer QtPrompts::yesNoCancel(const QString& text)
{
    switch (showBox(QMessageBox::Question, Application::title(), text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    default:
        return Answer::Cancel; // the Cancel button, Escape or the close box
    }
}

void QtPrompts::error(const QString& text)
{
    showBox(QMessageBox::Critical, Application::title(), text + QLatin1Char('.'), QMessageBox::Ok);
}

QString QtPrompts::openFile(const FileDialogOptions& options)
{
    QFileDialog dialog(QApplication::activeWindow(), options.title, options.initialDir);
    prepare(dialog, options);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(options.mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    return runDialog(dialog);
}

QString QtPrompts::saveFile(const FileDialogOptions& options)
{
    QFileDialog dialog(QApplication::activeWindow(), options.title, options.initialDir);
    prepare(dialog, options);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    return runDialog(dialog);
}

QString QtPrompts::entry(const QString& text, const QString& preset)
{
    bool ok = false;
    const QString typed = QInputDialog::getText(QApplication::activeWindow(), Application::title(),
                                                text, QLineEdit::Normal, preset, &ok);
    return ok ? typed.trimmed() : QString();
}

QString QtPrompts::password(const QString& text)
{
    bool ok = false;
    const QString typed = QInputDialog::getText(QApplication::activeWindow(), Application::title(),
                                                text, QLineEdit::Password, QString(), &ok);
    return ok ? typed : QString();
}
