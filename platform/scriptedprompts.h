#pragma once

#include "prompts.h"

#include <QList>
#include <QStringList>
#include <functional>

// Prompts for tests: every call is recorded, questions and file dialogs are
// answered from queues given beforehand.
class ScriptedPrompts : public Prompts {
public:
    enum class Kind {
        Message,
        Warning,
        Information,
        Question,
        QuestionDefaultNo,
        YesNoCancel,
        Error,
        OpenFile,
        SaveFile,
        Password,
        Entry
    };

    struct Asked {
        Kind kind;
        QString text;              // the box's text; empty for file dialogs
        FileDialogOptions options; // for file dialogs
    };

    // Answers for question(), in order; when none is left the answer is No.
    QList<bool> answers;
    // Answers for yesNoCancel(), in order; when none is left the answer is
    // Cancel, which keeps whatever the question was about.
    QList<Answer> choices;
    // Answers for openFile() and saveFile(), in order; an empty string, or
    // none left, is a cancelled dialog.
    QStringList files;
    // Answers for password(), in order; an empty string, or none left, is a
    // cancelled box. Only the box's text is recorded, never the answer.
    QStringList passwords;
    // Answers for entry(), in order; an empty string is a cancelled box,
    // and with none left the box is taken as preset.
    QStringList entries;
    // Runs while a prompt is "on the screen", after it is recorded: lets a
    // test act in the middle of a command, as a user could.
    std::function<void(const Asked&)> whileShown;

    QList<Asked> asked;

    // The texts of the boxes of one kind, in order.
    QStringList texts(Kind kind) const;
    // Every recorded box text, in order, whatever its kind.
    QStringList allTexts() const;
    void clear() { asked.clear(); }

    void message(const QString& text) override { record(Kind::Message, text); }
    void warning(const QString& text) override { record(Kind::Warning, text); }
    void information(const QString& text) override { record(Kind::Information, text); }
    bool question(const QString& text) override;
    // Answered from answers too, recorded as its own kind.
    bool questionDefaultNo(const QString& text) override;
    Answer yesNoCancel(const QString& text) override;
    void error(const QString& text) override { record(Kind::Error, text); }
    QString openFile(const FileDialogOptions& options) override;
    QString saveFile(const FileDialogOptions& options) override;
    QString password(const QString& text) override;
    QString entry(const QString& text, const QString& preset) override;

private:
    void record(Kind kind, const QString& text, const FileDialogOptions& options = {});
    QString nextFile();
};
