// The secure session: EHLO and its capabilities (RFC 5321), STARTTLS
// (RFC 3207), TLS from the first byte (RFC 8314), and AUTH PLAIN (RFC 4616)
// or LOGIN (RFC 4954). Credentials go to the server only over TLS, and the
// events show them as "****".
#include "transport/customsmtpclient.h"

namespace {

const char* const NoStartTls = "500 The server does not offer STARTTLS";
const char* const HandshakeFailed = "500 TLS handshake failed: ";
const char* const NotEncrypted = "500 The password is sent only over an encrypted connection: choose STARTTLS or TLS";
const char* const NoMechanism = "500 The server offers neither AUTH PLAIN nor AUTH LOGIN";
const char* const Hidden = "****";

} // namespace

// With no security and no user name the client speaks as it always has.
unsigned TCustomSmtpClient::OpenSessionSteps() const
{
    if (Security == smtpSecurityNone && AuthUser.isEmpty())
        return stConnect | stHelo;
    unsigned steps = stConnect | stEhlo;
    if (Security == smtpStartTls)
        steps |= stStartTls;
    if (!AuthUser.isEmpty())
        steps |= stAuth;
    return steps;
}

QString TCustomSmtpClient::HeloName() const
{
    return SignOn.isEmpty() ? m_socket->LocalHostName() : SignOn;
}

// ---- EHLO ----------------------------------------------------------------

void TCustomSmtpClient::Ehlo()
{
    CheckReady();
    CheckConnected();
    m_capabilities = {};
    // The refusals of a server that knows no EHLO (RFC 5321 4.1.4) lead to HELO.
    ExecCommand(rqEhlo, QStringLiteral("EHLO ") + HeloName(), {250, 500, 501, 502, 504, 550},
                &TCustomSmtpClient::EhloOrHelo);
}

void TCustomSmtpClient::EhloOrHelo()
{
    if (m_statusCode == 250 || m_requestResult != 0) {
        EhloReplied();
        return;
    }
    SetState(csBetweenSteps);
    ExecCommand(rqEhlo, QStringLiteral("HELO ") + HeloName(), {250});
}

void TCustomSmtpClient::EhloReplied()
{
    if (m_requestResult == 0)
        m_capabilities = parseEhloReply(m_replyLines);
    TriggerRequestDone(quint16(m_requestResult));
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
    ExecCommand(rqStartTls, QStringLiteral("STARTTLS"), {220}, &TCustomSmtpClient::StartTlsReplied);
}

void TCustomSmtpClient::StartTlsReplied()
{
    if (m_requestResult != 0) {
        FailUnprotected(rqStartTls, m_lastResponse);
        return;
    }
    StartHandshake(&TCustomSmtpClient::FreshEhlo);
}

void TCustomSmtpClient::StartHandshake(Continuation encrypted)
{
    // Nothing received before the handshake counts after it (RFC 3207 4.2).
    m_reply.clear();
    m_capabilities = {};
    m_encrypted = encrypted;
    SetState(csTlsHandshake);
    m_socket->StartTls(Host, CaFile);
}

void TCustomSmtpClient::HandshakeDone(int error)
{
    if (m_state != csTlsHandshake)
        return;
    if (error != 0) {
        FailUnprotected(m_requestKind, QString::fromLatin1(HandshakeFailed) + m_socket->TlsErrorText());
        return;
    }
    (this->*m_encrypted)();
}

void TCustomSmtpClient::WaitGreeting()
{
    SetState(csWaitGreeting);
}

// The server's capabilities are learned again, now that no one can change them.
void TCustomSmtpClient::FreshEhlo()
{
    SetState(csBetweenSteps);
    ExecCommand(rqStartTls, QStringLiteral("EHLO ") + HeloName(), {250}, &TCustomSmtpClient::EhloReplied);
}

// ---- AUTH ----------------------------------------------------------------

// PLAIN when offered: one exchange, standard; LOGIN only where it is all there is.
void TCustomSmtpClient::Auth()
{
    CheckReady();
    CheckConnected();
    if (!m_socket->Encrypted()) {
        FailAtOnce(rqAuth, QString::fromLatin1(NotEncrypted));
        return;
    }
    if (m_capabilities.auth.contains(QLatin1String("PLAIN"))) {
        const QByteArray credentials = '\0' + AuthUser.toUtf8() + '\0' + Password.toUtf8();
        ExecCommand(rqAuth, QStringLiteral("AUTH PLAIN ") + QLatin1String(Hidden), {235}, nullptr,
                    "AUTH PLAIN " + credentials.toBase64());
    } else if (m_capabilities.auth.contains(QLatin1String("LOGIN"))) {
        ExecCommand(rqAuth, QStringLiteral("AUTH LOGIN"), {334}, &TCustomSmtpClient::AuthLoginUser);
    } else {
        FailAtOnce(rqAuth, QString::fromLatin1(NoMechanism));
    }
}

void TCustomSmtpClient::AuthLoginUser()
{
    if (m_requestResult != 0) {
        TriggerRequestDone(quint16(m_requestResult));
        return;
    }
    SetState(csBetweenSteps);
    ExecCommand(rqAuth, QLatin1String(Hidden), {334}, &TCustomSmtpClient::AuthLoginPassword,
                AuthUser.toUtf8().toBase64());
}

void TCustomSmtpClient::AuthLoginPassword()
{
    if (m_requestResult != 0) {
        TriggerRequestDone(quint16(m_requestResult));
        return;
    }
    SetState(csBetweenSteps);
    ExecCommand(rqAuth, QLatin1String(Hidden), {235}, nullptr, Password.toUtf8().toBase64());
}

// ---- Failures ------------------------------------------------------------

void TCustomSmtpClient::BeginFailure(TSmtpRequest kind, const QString& text)
{
    if (!m_inComposite)
        m_requestKind = kind;
    m_requestDoneFlag = false;
    m_lastResponse = text;
    m_statusCode = parseReplyCode(text.toLatin1()).code; // the server's refusal, or 500 for the client's own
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
