/*
 * Opens a session with the given client, ends it again and turns the outcome into one sentence for
 * the user.
 */
#include "sessiontest.h"

#include "transport/syncsmtpcli.h"

QString SessionTest(TSyncSmtpCli& client, const std::function<bool()>& renewToken)
{
    bool opened = client.OpenSessionSync();
    // Any failed opening asks renewToken, whatever the cause; the second result then replaces the
    // first.
    if (!opened && renewToken && renewToken())
        opened = client.OpenSessionSync();
    // Taken before the quit and the abort, so that it tells of the opening.
    const QString error = client.ErrorMessage();
    if (opened)
        client.QuitSync();
    client.Abort(); // whatever is left of the connection
    if (opened && !client.OAuthToken.isEmpty())
        return QStringLiteral("Signed in as %1; the server accepted the token.").arg(client.AuthUser);
    if (opened)
        return QStringLiteral("Test passed: the mail server accepted the session.");
    return QStringLiteral("Test failed: ")
        + (error.isEmpty() ? QStringLiteral("the session could not be opened.") : error);
}
