#pragma once

#include "prompts.h"

// The prompts of a program that has no screen to show boxes on: every box
// goes to the log as a warning, questions are answered No (Cancel when
// there is one, which keeps the user's work), file dialogs and
// the password box are cancelled. The program installs its real prompts at
// start; these stand in until then, so that core code never needs widgets.
class LoggedPrompts : public Prompts {
public:
    void message(const QString& text) override;
    void warning(const QString& text) override;
    void information(const QString& text) override;
    bool question(const QString& text) override;
    bool questionDefaultNo(const QString& text) override;
    Answer yesNoCancel(const QString& text) override;
    void error(const QString& text) override;
    QString openFile(const FileDialogOptions& options) override;
    QString saveFile(const FileDialogOptions& options) override;
    QString password(const QString& text) override;
    QString entry(const QString& text, const QString& preset) override;
};
