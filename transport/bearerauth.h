#pragma once

#include <QByteArray>
#include <QString>

// Signing in with an OAuth 2.0 access token: the initial client responses
// of OAUTHBEARER (RFC 7628) and XOAUTH2, the error challenge a server sends
// instead of refusing at once, and what a refused sign-in means for the user.
namespace bearerauth {

// "n,a=USER,^Ahost=HOST^Aport=PORT^Aauth=Bearer TOKEN^A^A", before base64.
// The port goes out only when it is a number.
QByteArray oauthBearerResponse(const QString& user, const QString& host, const QString& port, const QString& token);
// "user=USER^Aauth=Bearer TOKEN^A^A", before base64.
QByteArray xoauth2Response(const QString& user, const QString& token);

// The client's answer to an error challenge, after which the server sends
// its final reply: a lone ^A for OAUTHBEARER (RFC 7628 3.2.3), an empty line for XOAUTH2.
inline QByteArray oauthBearerErrorAck()
{
    return QByteArrayLiteral("AQ==");
}
inline QByteArray xoauth2ErrorAck()
{
    return {};
}

// What the JSON of a "334 " error challenge says: its "status" and "scope".
// Both are empty when the challenge is no JSON object.
struct TokenError {
    QString status;
    QString scope;
};
TokenError readErrorChallenge(const QString& replyLine);

// The failure text for a refused AUTH: the server's final reply line, led by
// what to do about it where the reply says more than "refused" (Microsoft's
// 5.7.139 and 5.7.3, a temporary 454 4.7.0, a scope the token lacks), and
// followed by the token's status when an error challenge gave one.
QString refusalText(const QString& reply, const TokenError& tokenError, bool withToken);

} // namespace bearerauth
