#pragma once

#include <QString>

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

// One recipient's outcome with the reply that decided it: the server's code
// and text, or no code and the client's reason when the server said nothing.
struct RecipientResult {
    SendOutcome outcome = SendOutcome::Unknown;
    int code = 0;
    QString text;
};
