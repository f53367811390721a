/*
 * Plays the user from prepared queues: a prompt that needs an answer is recorded first and then
 * takes the front entry of its queue, or a default when the queue is empty. Both yes/no questions
 * draw from one queue and both file dialogs from another, so answers must be queued in the order
 * the calls come.
 */
#include "scriptedprompts.h"

QStringList ScriptedPrompts::texts(Kind kind) const
{
    QStringList result;
    for (const Asked& a : asked)
        if (a.kind == kind)
            result.append(a.text);
    return result;
}

QStringList ScriptedPrompts::allTexts() const
{
    QStringList result;
    for (const Asked& a : asked)
        if (a.kind != Kind::OpenFile && a.kind != Kind::SaveFile)
            result.append(a.text);
    return result;
}

bool ScriptedPrompts::question(const QString& text)
{
    record(Kind::Question, text);
    return answers.isEmpty() ? false : answers.takeFirst();
}

bool ScriptedPrompts::questionDefaultNo(const QString& text)
{
    record(Kind::QuestionDefaultNo, text);
    return answers.isEmpty() ? false : answers.takeFirst();
}

Prompts::Answer ScriptedPrompts::yesNoCancel(const QString& text)
{
    record(Kind::YesNoCancel, text);
    return choices.isEmpty() ? Answer::Cancel : choices.takeFirst();
}

QString ScriptedPrompts::openFile(const FileDialogOptions& options)
{
    record(Kind::OpenFile, QString(), options);
    return nextFile();
}

QString ScriptedPrompts::saveFile(const FileDialogOptions& options)
{
    record(Kind::SaveFile, QString(), options);
    return nextFile();
}

QString ScriptedPrompts::password(const QString& text)
{
    record(Kind::Password, text);
    return passwords.isEmpty() ? QString() : passwords.takeFirst();
}

QString ScriptedPrompts::entry(const QString& text, const QString& preset)
{
    record(Kind::Entry, text);
    return entries.isEmpty() ? preset : entries.takeFirst();
}

void ScriptedPrompts::record(Kind kind, const QString& text, const FileDialogOptions& options)
{
    const Asked a{kind, text, options};
    asked.append(a);
    // The hook gets the local copy, so it may call clear() or cause further prompts without its
    // reference going stale. It runs before the answer is taken, so it can still queue one.
    if (whileShown)
        whileShown(a);
}

QString ScriptedPrompts::nextFile()
{
    return files.isEmpty() ? QString() : files.takeFirst();
}
