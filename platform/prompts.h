#pragma once

#include <QString>

// How an open or save dialog is prepared. The filter is written as pairs of
// description and pattern separated by '|': "Address files (*.ema)|*.EMA".
struct FileDialogOptions {
    QString title;
    QString filter;
    QString defaultExt; // with its dot, ".ema"
    QString initialDir;
    QString fileName; // preset name
    bool mustExist = false;
};

// Everything the program asks or tells the user goes through this interface,
// so that tests can answer in place of a person. Every box has the
// application title as its caption.
class Prompts {
public:
    virtual ~Prompts() = default;

    // Plain message box: no icon, OK.
    virtual void message(const QString& text) = 0;
    // A warning: no icon, OK (the kind is kept for the log and the tests).
    virtual void warning(const QString& text) = 0;
    // Information icon, OK.
    virtual void information(const QString& text) = 0;
    // Information icon, Yes and No; true for Yes.
    virtual bool question(const QString& text) = 0;
    // The same box for a question where Yes does what cannot be undone:
    // No is the default button, and Escape or the close box answer No.
    virtual bool questionDefaultNo(const QString& text) = 0;
    enum class Answer { Yes, No, Cancel };
    // Question icon, Yes, No and Cancel;
    // closing the box answers Cancel.
    virtual Answer yesNoCancel(const QString& text) = 0;
    // The program-wide error report: the text with a full stop, an error
    // icon, OK.
    virtual void error(const QString& text) = 0;

    // The chosen file's full path, or an empty string when cancelled.
    virtual QString openFile(const FileDialogOptions& options) = 0;
    virtual QString saveFile(const FileDialogOptions& options) = 0;

    // Masked entry box: the text as its label, OK and Cancel. The typed text, or an empty string when cancelled.
    virtual QString password(const QString& text) = 0;
    // Entry box: the application title as caption, the text as its label,
    // preset in the edit, OK and Cancel. The edit's text on OK (trimmed),
    // or an empty string when cancelled.
    virtual QString entry(const QString& text, const QString& preset) = 0;
};
