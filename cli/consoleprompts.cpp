#include "cli/consoleprompts.h"

#include "mailing/fieldcheck.h"

#include <cstdio>
#include <iostream>
#include <string>

namespace {

// The question every run starts with: a command that runs is connected.
const QString kConnected = QStringLiteral("Are you connected to the Internet now?");

} // namespace

ConsolePrompts::ConsolePrompts(Answers answers, bool interactive, std::function<void()> stopRun)
    : m_answers(answers), m_interactive(interactive), m_stopRun(std::move(stopRun))
{
}

void ConsolePrompts::tell(const QString& text)
{
    std::fputs(("skyvane: " + text + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

std::optional<Prompts::Answer> ConsolePrompts::ask(const QString& text, bool withCancel)
{
    if (!m_interactive)
        return std::nullopt;
    const QString choices = withCancel ? QStringLiteral(" [y/n/c] ") : QStringLiteral(" [y/n] ");
    for (;;) {
        std::fputs((text + choices).toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        std::string line;
        if (!std::getline(std::cin, line))
            return std::nullopt;
        const QString reply = QString::fromLocal8Bit(line).trimmed().toLower();
        if (reply == QLatin1String("y") || reply == QLatin1String("yes"))
            return Answer::Yes;
        if (reply == QLatin1String("n") || reply == QLatin1String("no"))
            return Answer::No;
        if (withCancel && (reply == QLatin1String("c") || reply == QLatin1String("cancel")))
            return Answer::Cancel;
    }
}

void ConsolePrompts::notAsked(const QString& text, const char* options)
{
    m_unanswered = true;
    tell(text);
    tell(QStringLiteral("Nothing sent: no terminal to ask on; answer with %1").arg(QLatin1String(options)));
}

// The run's plain questions: the connection, and the recipients whose
// earlier outcome is unknown.
bool ConsolePrompts::question(const QString& text)
{
    if (text == kConnected)
        return true;
    if (m_answers.skipUnknown)
        return *m_answers.skipUnknown;
    if (const std::optional<Answer> answer = ask(text, false))
        return *answer == Answer::Yes;
    notAsked(text, "--skip-unknown or --send-unknown");
    m_stopRun();
    return false;
}

// "All N recipients received this message ... Send it to all of them again?"
bool ConsolePrompts::questionDefaultNo(const QString& text)
{
    std::optional<bool> again;
    if (m_answers.skipDelivered)
        again = !*m_answers.skipDelivered;
    else if (const std::optional<Answer> answer = ask(text, false))
        again = *answer == Answer::Yes;
    if (!again) {
        notAsked(text, "--skip-delivered or --resend");
        return false;
    }
    m_allReceived = !*again;
    return *again;
}

// "N recipients already received this message in an earlier run. Skip
// them?", and the rows with an empty field: Yes sends, No skips them.
Prompts::Answer ConsolePrompts::yesNoCancel(const QString& text)
{
    if (fieldcheck::isEmptyFieldsQuestion(text)) {
        if (m_answers.skipEmptyFields)
            return *m_answers.skipEmptyFields ? Answer::No : Answer::Yes;
        if (const std::optional<Answer> answer = ask(text, true))
            return *answer;
        notAsked(text, "--empty-fields=send or --empty-fields=skip");
        return Answer::Cancel;
    }
    if (m_answers.skipDelivered)
        return *m_answers.skipDelivered ? Answer::Yes : Answer::No;
    if (const std::optional<Answer> answer = ask(text, true))
        return *answer;
    notAsked(text, "--skip-delivered or --resend");
    return Answer::Cancel;
}

// The command takes what it needs from its options, never from a box.
QString ConsolePrompts::entry(const QString& text, const QString&)
{
    tell(text + QStringLiteral(": not asked here"));
    return {};
}

// The password is never typed in: it comes from the keyring or a file.
QString ConsolePrompts::password(const QString&)
{
    tell(QStringLiteral("No keyring answers here: give the password with --password-file FILE"));
    return {};
}
