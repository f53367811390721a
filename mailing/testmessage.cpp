/*
 * Sends one message to one address in a session of its own and returns the outcome as text. A
 * message that carries a refusal returns before the client is touched; after that, a failed
 * opening, a finished send and a std::exception all reach the same cleanup at the end.
 */
#include "mailing/testmessage.h"

#include "mailing/recipientsource.h"
#include "transport/syncsmtpcli.h"

QString SendTestMessage(TSyncSmtpCli& client, const QString& address, RecipientMessage message,
                        const listunsubscribe::Header& unsubscribe, const std::function<bool()>& renewToken)
{
    const QString failed = QStringLiteral("Test message not sent to %1: ").arg(address);
    if (!message.refusal.isEmpty())
        return failed + message.refusal;
    message.subject = QStringLiteral("[Test] ") + message.subject;
    const QStringList header = unsubscribe.lines(address);
    // The hook refers to the local header list, so it must be cleared before this function
    // returns.
    client.OnProcessHeader = [&header](TCustomSmtpClient*, QStringList& lines) { lines += header; };
    QString outcome;
    try {
        putRecipientMessage(client, address, message);
        client.SetHtmlBody(recipientHtml(message, unsubscribe.oneClickUrl(address)));
        bool opened = client.OpenSessionSync();
        // A new token is asked for only after a refused sign-in; other failures are reported at
        // once.
        if (!opened && client.AuthRefused() && renewToken && renewToken())
            opened = client.OpenSessionSync();
        if (!opened) {
            const QString error = client.ErrorMessage();
            outcome = failed + (error.isEmpty() ? QStringLiteral("the session could not be opened.") : error);
        } else {
            client.SendMail();
            client.WaitForCompletion();
            // If the client lists no recipient, value(0) gives a default result instead of reading
            // past the end.
            const TSmtpRcptResult result = client.Recipients().value(0);
            // Code 250 with the text "OK" reads "250 OK"; without a positive code the text stands
            // alone.
            const QString reply = result.Code > 0 ? QString::number(result.Code) + QLatin1Char(' ') + result.Text
                                                  : result.Text;
            outcome = result.Outcome == roSent
                ? QStringLiteral("Test message sent to %1. The server replied: %2").arg(address, reply)
                : failed + (reply.isEmpty() ? client.ErrorMessage() : reply);
            client.QuitSync();
        }
    } catch (const std::exception& e) {
        outcome = failed + QString::fromUtf8(e.what());
    }
    client.OnProcessHeader = nullptr;
    client.Abort(); // whatever is left of the connection
    return outcome;
}
