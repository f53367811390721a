/*
 * Builds the initial responses of two token sign-ins as raw bytes, not yet base64, and words a
 * refused sign-in for the user. The functions share no state: readErrorChallenge yields the
 * TokenError that refusalText takes beside the server's final reply. With an empty TokenError and
 * a reply it does not recognise, the text is the reply alone.
 */
#include "bearerauth.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace bearerauth {

namespace {

constexpr char kSeparator = '\x01';

// A saslname of the GS2 header escapes "," and "=" (RFC 5801 4).
QByteArray saslName(const QString& user)
{
    QByteArray name = user.toUtf8();
    // "=" goes first because the comma's escape holds one itself: "a,b=c" becomes "a=2Cb=3Dc",
    // while the reverse order would turn the comma into "=3D2C".
    name.replace('=', "=3D");
    name.replace(',', "=2C");
    return name;
}

bool isNumber(const QString& text)
{
    bool ok = false;
    // Takes 0 to 65535; a service name such as "smtp" or a number like 70000 sets ok to false, and
    // the port field is left out.
    text.toUShort(&ok);
    return ok;
}

} // namespace

QByteArray oauthBearerResponse(const QString& user, const QString& host, const QString& port, const QString& token)
{
    QByteArray response = "n,a=" + saslName(user) + ',' + kSeparator;
    response += "host=" + host.toUtf8() + kSeparator;
    if (isNumber(port))
        response += "port=" + port.toLatin1() + kSeparator;
    response += "auth=Bearer " + token.toUtf8() + kSeparator + kSeparator;
    return response;
}

QByteArray xoauth2Response(const QString& user, const QString& token)
{
    return "user=" + user.toUtf8() + kSeparator + "auth=Bearer " + token.toUtf8() + kSeparator + kSeparator;
}

TokenError readErrorChallenge(const QString& replyLine)
{
    // mid(4) drops "334 ". Text that does not decode to a JSON object gives an empty object, so
    // both fields come back empty.
    const QByteArray json = QByteArray::fromBase64(replyLine.mid(4).trimmed().toLatin1());
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    // Google sends the status as a string of the HTTP code, RFC 7628 as a word.
    const QJsonValue status = object.value(QLatin1String("status"));
    return {status.isDouble() ? QString::number(status.toInt()) : status.toString(),
            object.value(QLatin1String("scope")).toString()};
}

QString refusalText(const QString& reply, const TokenError& tokenError, bool withToken)
{
    QString advice;
    // The first match wins, and the reply's codes come before the token's status: "535 5.7.3" with
    // insufficient_scope gets the SMTP AUTH advice, and the status still follows at the end.
    if (reply.startsWith(QLatin1String("535 5.7.139"))) {
        advice = QStringLiteral("The server refused basic authentication or SMTP AUTH is disabled for this mailbox: ");
    } else if (reply.startsWith(QLatin1String("535 5.7.3"))) {
        advice = withToken ? QStringLiteral("The server did not accept the sign-in: check that SMTP AUTH is "
                                            "enabled for this mailbox and that the app may send mail for it: ")
                           : QStringLiteral("The server did not accept the sign-in: check that SMTP AUTH is "
                                            "enabled for this mailbox, or sign in with OAuth 2.0: ");
    } else if (reply.startsWith(QLatin1String("454 4.7.0"))) {
        advice = QStringLiteral("The server cannot take a sign-in now (often after too many attempts): "
                                "wait a few minutes and test again: ");
    } else if (tokenError.status == QLatin1String("insufficient_scope") || tokenError.status == QLatin1String("403")) {
        advice = QStringLiteral("The token does not grant the scope the server requires (%1): "
                                "add it to the scopes and sign in again: ")
                     .arg(tokenError.scope.isEmpty() ? QStringLiteral("not named") : tokenError.scope);
    }
    QString text = advice + reply;
    if (!tokenError.status.isEmpty())
        text += QStringLiteral(" (token status: %1)").arg(tokenError.status);
    return text;
}

} // namespace bearerauth
