#pragma once

#include <QString>

// Whether an envelope address is one the client may put in RCPT TO:<…>:
// local-part "@" domain (RFC 5321 4.1.2), with UTF-8 allowed where RFC 6531
// allows it. What could change the command is refused: a blank, "<", ">",
// a control character, a second "@", an empty local part or domain, so that
// no list entry can close the path and add parameters of its own
// ("a@example.net> NOTIFY=SUCCESS"). A quoted local part ("a b"@example.net)
// may hold blanks and specials. Dots in a local part are left to the
// server, which knows the mailboxes it has (some hold "a..b").
namespace addrspec {

bool isAddrSpec(const QString& address);

} // namespace addrspec
