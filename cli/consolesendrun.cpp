#include "cli/consolesendrun.h"

#include "cli/consoleprompts.h"
#include "cli/progressreport.h"
#include "oauth/oauthtokens.h"
#include "transport/customsmtpclient.h"

ConsoleSendRun::ConsoleSendRun(const TAddressList& list, QString listFileName, Message message, Server server,
                               SendLimits limits, listunsubscribe::Options unsubscribe, ProgressReport& progress)
    : m_list(list),
      m_listFileName(std::move(listFileName)),
      m_message(std::move(message)),
      m_server(std::move(server)),
      m_limits(limits),
      m_unsubscribe(std::move(unsubscribe)),
      m_progress(progress)
{
}

bool ConsoleSendRun::applyServerSettings(TCustomSmtpClient& client)
{
    client.Host = m_server.host;
    client.Port = m_server.port;
    client.Security = m_server.security;
    client.AuthUser = m_server.user;
    if (m_server.tokens)
        return takeToken(client, false);
    client.OAuthToken.clear();
    client.Password = m_server.password;
    return m_server.user.isEmpty() || !m_server.password.isEmpty();
}

bool ConsoleSendRun::renewSignIn(TCustomSmtpClient& client)
{
    if (!m_server.tokens || client.OAuthToken.isEmpty() || !client.AuthRefused())
        return false;
    client.Abort(); // what is left of the refused session
    return takeToken(client, true);
}

// A refused refresh token is dropped by the tokens, so it is never tried
// twice: the run ends and says where to sign in again.
bool ConsoleSendRun::takeToken(TCustomSmtpClient& client, bool renew)
{
    client.Password.clear();
    const OAuthTokens::Access access = m_server.tokens->accessToken(m_server.account, m_server.user, renew);
    client.OAuthToken = access.token;
    if (!access.token.isEmpty())
        return true;
    if (access.signInAgain) {
        m_signInNeeded = true;
        ConsolePrompts::tell(access.failure);
        ConsolePrompts::tell(QStringLiteral("The sign-in of %1 is no longer valid: sign in again in the window's SetUp")
                                 .arg(m_server.user));
    } else {
        ConsolePrompts::tell(access.failure);
    }
    return false;
}

// The run's report lines but the one before each transaction, which the
// recipient's outcome line stands for.
void ConsoleSendRun::display(const QString& line)
{
    if (line.startsWith(QLatin1String("Sending to ")) || line == QLatin1String("Sending EMails"))
        return;
    m_progress.note(line);
}

void ConsoleSendRun::recipientSettled(const QString& address, const RecipientResult& result)
{
    m_progress.settled(address, result);
}
