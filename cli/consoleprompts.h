#pragma once

#include "platform/prompts.h"

#include <QString>
#include <functional>
#include <optional>

// The answers a send run's questions get on the command line: from the
// options (--skip-delivered / --resend, --skip-unknown / --send-unknown,
// --empty-fields=skip|send),
// else from the user at a terminal (stdin and stderr both one), else none:
// the question is named with the options that answer it and the run is
// stopped before it sends anything. Everything else the run tells goes to
// stderr.
class ConsolePrompts : public Prompts {
public:
    struct Answers {
        std::optional<bool> skipDelivered;   // --skip-delivered: true, --resend: false
        std::optional<bool> skipUnknown;     // --skip-unknown: true, --send-unknown: false
        std::optional<bool> skipEmptyFields; // --empty-fields=skip: true, =send: false
    };
    // stopRun ends the run before its first transaction.
    ConsolePrompts(Answers answers, bool interactive, std::function<void()> stopRun);

    // A question went unanswered: the run was stopped for it.
    bool unanswered() const { return m_unanswered; }
    // Everybody on the list already has the message and it is not to be sent again.
    bool allAlreadyReceived() const { return m_allReceived; }

    void message(const QString& text) override { tell(text); }
    void warning(const QString& text) override { tell(text); }
    void information(const QString& text) override { tell(text); }
    void error(const QString& text) override { tell(text); }
    bool question(const QString& text) override;
    bool questionDefaultNo(const QString& text) override;
    Answer yesNoCancel(const QString& text) override;
    QString openFile(const FileDialogOptions&) override { return {}; }
    QString saveFile(const FileDialogOptions&) override { return {}; }
    QString password(const QString& text) override;
    QString entry(const QString& text, const QString& preset) override;

    static void tell(const QString& text);

private:
    // The user's answer at the terminal; nullopt without one, or at the end of input.
    std::optional<Answer> ask(const QString& text, bool withCancel);
    void notAsked(const QString& text, const char* options);

    Answers m_answers;
    bool m_interactive;
    std::function<void()> m_stopRun;
    bool m_unanswered = false;
    bool m_allReceived = false;
};
