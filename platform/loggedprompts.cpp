/*
 * Answers each prompt without a person: it writes one warning line to the log and returns at once,
 * with No, Cancel or an empty string where an answer is due. Callers therefore take the path of a
 * user who backs out.
 */
#include "loggedprompts.h"

#include "application.h"

#include <QDebug>

namespace {

// One line per box: its caption, then its text as the box would show it.
void log(const QString& caption, const QString& text)
{
    // noquote() keeps Qt from wrapping the text in quotes and escaping its special characters.
    qWarning().noquote() << caption + QLatin1String(": ") + text;
}

} // namespace

void LoggedPrompts::message(const QString& text)
{
    log(Application::title(), text);
}

void LoggedPrompts::warning(const QString& text)
{
    log(QStringLiteral("Warning"), text);
}

void LoggedPrompts::information(const QString& text)
{
    log(QStringLiteral("Information"), text);
}

bool LoggedPrompts::question(const QString& text)
{
    log(QStringLiteral("Information"), text);
    return false;
}

bool LoggedPrompts::questionDefaultNo(const QString& text)
{
    // question() already answers No, so both kinds log and behave alike.
    return question(text);
}

Prompts::Answer LoggedPrompts::yesNoCancel(const QString& text)
{
    log(Application::title(), text);
    return Answer::Cancel;
}

void LoggedPrompts::error(const QString& text)
{
    log(Application::title(), text + QLatin1Char('.'));
}

QString LoggedPrompts::openFile(const FileDialogOptions& options)
{
    log(options.title, QStringLiteral("cancelled"));
    return {};
}

QString LoggedPrompts::saveFile(const FileDialogOptions& options)
{
    log(options.title, QStringLiteral("cancelled"));
    return {};
}

QString LoggedPrompts::entry(const QString& text, const QString&)
{
    log(Application::title(), text);
    // The preset is ignored, since returning it would read as OK.
    return {};
}

QString LoggedPrompts::password(const QString& text)
{
    log(Application::title(), text);
    return {};
}
