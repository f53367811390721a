// The secure session: EHLO and its capabilities (RFC 5321), STARTTLS
// (RFC 3207), TLS from the first byte (RFC 8314), and AUTH PLAIN (RFC 4616)
// or LOGIN (RFC 4954), or with an OAuth 2.0 token OAUTHBEARER (RFC 7628) or
// XOAUTH2. Credentials go to the server only over TLS, and the events show
// them as "****".
#include "transport/customsmtpclient.h"

#include "transport/bearerauth.h"
#include "transport/heloname.h"

namespace {

const char* const NoStartTls = "500 The server does not offer STARTTLS";
const char* const HandshakeFailed = "500 TLS handshake failed: ";
const char* const NotEncrypted = "500 The password is sent only over an encrypted connection: choose STARTTLS or TLS";
const char* const TokenNotEncrypted = "500 The token is sent only over an encrypted connection: choose STARTTLS or TLS";
const char* const NoMechanism = "500 The server offers neither AUTH PLAIN nor AUTH LOGIN";
const char* const NoTokenMechanism = "500 The server offers neither AUTH OAUTHBEARER nor AUTH XOAUTH2";
const char* const Hidden = "****";

} // namespace

// Every session starts with EHLO (RFC 5321 3.2); HELO only when the server refuses it.
TCustomSmtpClient::StepList TCustomSmtpClient::OpenSessionSteps() const
{
    StepList steps{Step::Connect, Step::Ehlo};
    if (Security == smtpStartTls)
        steps.add(Step::StartTls);
    if (!AuthUser.isEmpty())
        steps.add(Step::Auth);
    return steps;
}

// The sign-on text is what the user typed, often a person's name: servers
// refuse a greeting that is not a domain or an address literal, so such a
// text gives way to the machine's name, or to the connection's address.
QString TCustomSmtpClient::HeloName() const
{
    QString hostName;
    try {
        hostName = m_socket->LocalHostName();
    } catch (const SocketException&) {
        // the address literal serves
    }
    return heloname::choose(SignOn, hostName, m_socket->LocalAddress());
}

// ---- EHLO ----------------------------------------------------------------

void TCustomSmtpClient::Ehlo()
{
    CheckReady();
    CheckConnected();
    ExecCommand(Awaiting::Ehlo, QStringLiteral("EHLO ") + HeloName());
    m_capabilities = {}; // what a reply of this session offered, only after the reply
}

// Accepted: 250, or a refusal of EHLO itself, which leads to HELO.
void TCustomSmtpClient::EhloReplied()
{
    if (m_statusCode == 250) {
        CapabilitiesReplied();
        return;
    }
    SetState(csBetweenSteps);
    ExecCommand(Awaiting::HeloFallback, QStringLiteral("HELO ") + HeloName());
}

void TCustomSmtpClient::CapabilitiesReplied()
{
    m_capabilities = parseEhloReply(m_replyLines);
    TriggerRequestDone(0);
}

// ---- TLS -----------------------------------------------------------------

void TCustomSmtpClient::StartTls()
{
    CheckReady();
    CheckConnected();
    if (!m_capabilities.startTls) {
        FailUnprotected(rqStartTls, QString::fromLatin1(NoStartTls));
        return;
    }
    ExecCommand(Awaiting::StartTls, QStringLiteral("STARTTLS"));
}

void TCustomSmtpClient::StartTlsReplied()
{
    if (m_requestResult != 0) {
        FailUnprotected(rqStartTls, m_lastResponse);
        return;
    }
    StartHandshake(Awaiting::Handshake);
}

void TCustomSmtpClient::StartHandshake(Awaiting handshake)
{
    // Nothing received before the handshake counts after it (RFC 3207 4.2).
    m_reply.clear();
    m_capabilities = {};
    Await(handshake);
    SetState(csTlsHandshake);
    m_socket->StartTls(Host, CaFile);
}

void TCustomSmtpClient::HandshakeDone(int error)
{
    if (m_awaiting != Awaiting::Handshake && m_awaiting != Awaiting::ImplicitHandshake)
        return;
    if (error != 0) {
        FailUnprotected(m_requestKind, QString::fromLatin1(HandshakeFailed) + m_socket->TlsErrorText());
        return;
    }
    if (m_awaiting == Awaiting::ImplicitHandshake) {
        WaitGreeting();
        return;
    }
    // The server's capabilities are learned again, now that no one can change them.
    SetState(csBetweenSteps);
    ExecCommand(Awaiting::FreshEhlo, QStringLiteral("EHLO ") + HeloName());
}

// ---- AUTH ----------------------------------------------------------------

// PLAIN when offered: one exchange, standard; LOGIN only where it is all there is.
void TCustomSmtpClient::Auth()
{
    CheckReady();
    CheckConnected();
    if (!m_socket->Encrypted()) {
        FailAtOnce(rqAuth, QString::fromLatin1(OAuthToken.isEmpty() ? NotEncrypted : TokenNotEncrypted));
        return;
    }
    m_tokenStatus.clear();
    m_tokenScope.clear();
    if (!OAuthToken.isEmpty()) {
        AuthWithToken();
        return;
    }
    if (m_capabilities.auth.contains(QLatin1String("PLAIN"))) {
        const QByteArray credentials = '\0' + AuthUser.toUtf8() + '\0' + Password.toUtf8();
        ExecCommand(Awaiting::AuthPlain, QStringLiteral("AUTH PLAIN ") + QLatin1String(Hidden),
                    "AUTH PLAIN " + credentials.toBase64());
    } else if (m_capabilities.auth.contains(QLatin1String("LOGIN"))) {
        ExecCommand(Awaiting::AuthLogin, QStringLiteral("AUTH LOGIN"));
    } else {
        FailAtOnce(rqAuth, QString::fromLatin1(NoMechanism));
    }
}

void TCustomSmtpClient::AuthLoginReplied()
{
    SetState(csBetweenSteps);
    ExecCommand(Awaiting::AuthLoginUser, QLatin1String(Hidden), AuthUser.toUtf8().toBase64());
}

void TCustomSmtpClient::AuthLoginUserReplied()
{
    SetState(csBetweenSteps);
    ExecCommand(Awaiting::AuthLoginPassword, QLatin1String(Hidden), Password.toUtf8().toBase64());
}

// OAUTHBEARER is the standard; XOAUTH2 is what older servers know.
void TCustomSmtpClient::AuthWithToken()
{
    if (m_capabilities.auth.contains(QLatin1String("OAUTHBEARER"))) {
        const QByteArray response = bearerauth::oauthBearerResponse(AuthUser, Host, Port, OAuthToken);
        ExecCommand(Awaiting::AuthOAuthBearer, QStringLiteral("AUTH OAUTHBEARER ") + QLatin1String(Hidden),
                    "AUTH OAUTHBEARER " + response.toBase64());
    } else if (m_capabilities.auth.contains(QLatin1String("XOAUTH2"))) {
        const QByteArray response = bearerauth::xoauth2Response(AuthUser, OAuthToken);
        ExecCommand(Awaiting::AuthXOAuth2, QStringLiteral("AUTH XOAUTH2 ") + QLatin1String(Hidden),
                    "AUTH XOAUTH2 " + response.toBase64());
    } else {
        FailAtOnce(rqAuth, QString::fromLatin1(NoTokenMechanism));
    }
}

// 235 signs in. A 334 is the error challenge: its JSON says why the token
// was refused, and the server ends the exchange once it is answered.
void TCustomSmtpClient::TokenAuthReplied(Awaiting replied)
{
    if (m_statusCode == 235) {
        TriggerRequestDone(0);
        return;
    }
    const bearerauth::TokenError error = bearerauth::readErrorChallenge(m_lastResponse);
    m_tokenStatus = error.status;
    m_tokenScope = error.scope;
    SetState(csBetweenSteps);
    const QByteArray ack = replied == Awaiting::AuthOAuthBearer ? bearerauth::oauthBearerErrorAck()
                                                                : bearerauth::xoauth2ErrorAck();
    ExecCommand(Awaiting::AuthTokenErrorAck, QString::fromLatin1(ack), ack);
}

// What a refused reply tells the user: AUTH's refusals say what to do.
void TCustomSmtpClient::SetRefusal(Awaiting replied)
{
    if (RequestOf(replied) != rqAuth) {
        SetErrorMessage();
        return;
    }
    m_authRefused = true;
    SetErrorMessage(bearerauth::refusalText(m_lastResponse, {m_tokenStatus, m_tokenScope}, !OAuthToken.isEmpty()));
}

// ---- Failures ------------------------------------------------------------

void TCustomSmtpClient::BeginFailure(TSmtpRequest kind, const QString& text)
{
    if (!m_inComposite)
        m_requestKind = kind;
    m_requestDoneFlag = false;
    m_lastResponse = text;
    const int code = parseReplyCode(text.toLatin1()).code; // the server's refusal, or 500 for the client's own
    m_statusCode = code > 0 ? code : 500;
    m_requestResult = m_statusCode;
    SetErrorMessage(text);
}

// A step that fails before it sends anything; OnRequestDone still comes
// from the event loop.
void TCustomSmtpClient::FailAtOnce(TSmtpRequest kind, const QString& text)
{
    BeginFailure(kind, text);
    TriggerRequestDone(quint16(m_requestResult));
}

// The session could not be protected: nothing more goes over the plain
// connection, so it is dropped, and the request fails with 10004 as for any
// session closed under it.
void TCustomSmtpClient::FailUnprotected(TSmtpRequest kind, const QString& text)
{
    BeginFailure(kind, text);
    m_socket->OnDataSent = nullptr;
    m_socket->Abort(); // SessionClosed runs inside
}
