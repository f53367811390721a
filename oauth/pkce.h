#pragma once

#include <QByteArray>

// Proof Key for Code Exchange (RFC 7636) with S256, and the random values of
// an authorization request.
namespace pkce {

// count random bytes from the system's generator, base64url without padding.
QByteArray randomText(int count);

struct Pair {
    QByteArray verifier;  // 43 characters of [A-Za-z0-9-_] (RFC 7636 4.1)
    QByteArray challenge; // BASE64URL(SHA256(verifier)) (RFC 7636 4.2)
};
Pair make();
QByteArray challengeOf(const QByteArray& verifier);

} // namespace pkce
