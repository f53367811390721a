#pragma once

#include <QString>
#include <utility>

// What became of one recipient of a send run, as the journal and the report
// name it.
enum class SendOutcome { Sent, Refused, Deferred, Skipped, Unknown };

inline QString outcomeName(SendOutcome outcome)
{
    switch (outcome) {
    case SendOutcome::Sent: return QStringLiteral("sent");
    case SendOutcome::Refused: return QStringLiteral("refused");
    case SendOutcome::Deferred: return QStringLiteral("deferred");
    case SendOutcome::Skipped: return QStringLiteral("skipped");
    case SendOutcome::Unknown: break;
    }
    return QStringLiteral("unknown");
}

// One recipient's outcome with the reply that decided it: the server's code,
// its text and the enhanced status it began with ("5.1.1", else empty); the
// client's own code and reason for a recipient it refused itself; no code
// and the reason when the server said nothing.
struct RecipientResult {
    RecipientResult() = default;
    RecipientResult(SendOutcome settled, int replyCode, QString replyText, QString enhancedStatus = {})
        : outcome(settled), code(replyCode), text(std::move(replyText)), status(std::move(enhancedStatus))
    {
    }

    SendOutcome outcome = SendOutcome::Unknown;
    int code = 0;
    QString text;
    QString status;
};
