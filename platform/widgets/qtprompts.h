#pragma once

#include "platform/prompts.h"

#include <QStringList>

// Prompts shown with QMessageBox and QFileDialog over the active window.
class QtPrompts : public Prompts {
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

// "Desc (*.ema)|*.EMA|All files (*)|*" as Qt name filters, each named once:
// "Desc (*.ema)", "All files (*)". The patterns in a description's closing
// brackets give way to those of the pattern part, in lower case; the dialog
// matches them without regard to letter case, as on the program's home
// platform.
QStringList qtNameFilters(const QString& filter);
