#pragma once

#include <QString>

// What became of one recipient of a transaction, as its replies arrive.
// When the transaction has ended, every recipient has one of the last four.
enum TSmtpRcptOutcome {
    roPending,  // nothing decided yet: RCPT TO not answered
    roAccepted, // RCPT TO taken; the message has not been taken yet
    roSent,     // the server took the message for it (250 to the end of data ".")
    roRefused,  // refused for good: a 5xx, any other unexpected reply, or the client's own refusal
    roDeferred, // refused for now (4xx), or the connection ended before "." went out: may be tried again
    roUnknown,  // the connection ended after "." before the reply: the message may have arrived
};

// One recipient with the reply that decided it. The reply is RCPT TO's own
// for a refused recipient, with or without PIPELINING; for an accepted
// one, MAIL FROM's when that failed, DATA's when that failed, else the end
// of data's.
struct TSmtpRcptResult {
    QString Address; // the entry of RcptName, as given
    TSmtpRcptOutcome Outcome = roPending;
    int Code = 0;         // the reply's code; the client's own for its refusals; 0 when no reply came
    QString Status;       // the enhanced status (RFC 3463, "5.1.1") the reply began with (RFC 2034); empty when none
    QString Text;         // the reply's text after its code, as sent; else the client's reason
    bool Replied = false; // a reply of the server decided it (not the client, nor the connection's end)
};
