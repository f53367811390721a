/*
 * Plays an OAuth authorization server and a browser for tests, driven by Qt signals in the test's
 * event loop. Connections on two loopback listeners go through accept to read, which gathers a
 * whole HTTP request; the main listener's requests go on to respond, the other's are only counted.
 * authorize stores a grant under a new code, and token later looks that grant up to check the
 * exchange, so a code works only after an authorize request has made it. Every answer closes its
 * connection.
 */
#include "oauthtestserver.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace testsupport {

namespace {

// Two random 64-bit numbers in base 36 give only digits and lower-case letters, so a token needs
// no escaping in a URL or form and fits on one line of the token file.
QString randomToken(const char* prefix)
{
    return QString::fromLatin1(prefix) + QString::number(QRandomGenerator::global()->generate64(), 36)
        + QString::number(QRandomGenerator::global()->generate64(), 36);
}

// Content-Length counts the bytes of the body. Each line in extraHeaders must end with its own CR
// LF, because the empty line that ends the head follows directly.
QByteArray httpResponse(const char* status, const QByteArray& type, const QByteArray& body,
                        const QByteArray& extraHeaders = {})
{
    return "HTTP/1.1 " + QByteArray(status) + "\r\nContent-Type: " + type + "\r\nContent-Length: "
        + QByteArray::number(body.size()) + "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Form fields as a query, "+" a space.
QUrlQuery formOf(const QByteArray& body)
{
    // QUrlQuery leaves "+" alone, so it becomes "%20" before any decoding. An encoded plus stays a
    // plus: "a+b%2Bc" reads as "a b+c".
    return QUrlQuery(QString::fromLatin1(QByteArray(body).replace('+', "%20")));
}

QString field(const QUrlQuery& q, const char* name)
{
    // A missing field gives an empty string, so the callers' comparisons refuse it like a wrong
    // value.
    return q.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
}

} // namespace

OAuthTestServer::OAuthTestServer(const QString& tokenFile) : m_tokenFile(tokenFile)
{
    // Port 0 lets the system pick a free port, so the URLs can only be built from serverPort()
    // after this call.
    m_server.listen(QHostAddress::LocalHost, 0);
    m_elsewhere.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(m_server, false); });
    connect(&m_elsewhere, &QTcpServer::newConnection, this, [this] { accept(m_elsewhere, true); });
}

OAuthAccount OAuthTestServer::account() const
{
    OAuthAccount a;
    a.provider = OAuthProvider::Custom;
    a.clientId = clientId;
    a.authorizationUrl = authorizationUrl();
    a.tokenUrl = tokenUrl();
    a.scopes = QStringLiteral("https://mail.test/ offline_access");
    return a;
}

QString OAuthTestServer::authorizationUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/authorize").arg(m_server.serverPort());
}

QString OAuthTestServer::tokenUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/token").arg(m_server.serverPort());
}

void OAuthTestServer::accept(QTcpServer& server, bool elsewhere)
{
    // One newConnection signal may stand for several waiting connections, hence the loop.
    while (QTcpSocket* socket = server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, elsewhere] { read(socket, elsewhere); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void OAuthTestServer::read(QTcpSocket* socket, bool elsewhere)
{
    // A request may arrive in pieces. The entry is created empty on the first read and grows until
    // the head and body are complete.
    QByteArray& request = m_pending[socket];
    request += socket->readAll();
    const qsizetype headEnd = request.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return;
    const QByteArray head = request.left(headEnd);
    qsizetype length = 0;
    // Without a Content-Length line the length stays 0, so a GET is complete at its empty line.
    // Splitting at LF leaves a CR on the line, which trimmed() removes.
    for (const QByteArray& line : head.split('\n'))
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    // The 4 is the CR LF CR LF after the head: a head of 120 bytes with a body of 30 is complete
    // at 154 bytes.
    if (request.size() < headEnd + 4 + length)
        return;
    const QList<QByteArray> requestLine = head.left(head.indexOf('\r')).split(' ');
    const QByteArray body = request.mid(headEnd + 4, length);
    // request refers to this entry, so it must not be used from here on; head, requestLine and
    // body are copies.
    m_pending.remove(socket);
    if (elsewhere) {
        ++m_elsewhereRequests;
        socket->write(httpResponse("200 OK", "text/plain", "elsewhere"));
        socket->disconnectFromHost();
        return;
    }
    respond(socket, requestLine.value(0), QUrl(QString::fromLatin1(requestLine.value(1))), body);
}

void OAuthTestServer::respond(QTcpSocket* socket, const QByteArray& method, const QUrl& target, const QByteArray& body)
{
    QByteArray response;
    if (method == "GET" && target.path() == QLatin1String("/authorize")) {
        response = authorize(target);
    } else if (method == "POST" && target.path() == QLatin1String("/token")) {
        // A failing endpoint never calls token(), so the grant is not recorded and an
        // authorization code stays unused for a later try.
        if (tokenFails) {
            response = httpResponse("500 Internal Server Error", "text/plain", "down");
        } else {
            response = token(body);
        }
    } else {
        response = httpResponse("404 Not Found", "text/plain", "not found");
    }
    const int delay = method == "POST" ? tokenDelayMs : 0;
    // The response was made before the delay, so codes are already spent and tokens already issued
    // while the client waits. With the socket as context, the call is dropped if the socket is
    // deleted first. disconnectFromHost() closes only after the pending bytes are written.
    QTimer::singleShot(delay, socket, [socket, response] {
        socket->write(response);
        socket->disconnectFromHost();
    });
}

QByteArray OAuthTestServer::authorize(const QUrl& target)
{
    const QUrlQuery q(target);
    const QString redirectUri = field(q, "redirect_uri");
    // A bad request gets a 400 page and no redirect, so the client's redirect URI is not visited.
    if (field(q, "client_id") != clientId || field(q, "response_type") != QLatin1String("code")
        || field(q, "code_challenge_method") != QLatin1String("S256") || field(q, "code_challenge").isEmpty()
        || !redirectUri.startsWith(QLatin1String("http://127.0.0.1:")))
        return httpResponse("400 Bad Request", "text/plain", "bad authorization request");

    QString code = randomToken("code-");
    QString state = field(q, "state");
    // The new code is stored whatever the answer will be. Its challenge and redirect URI are what
    // token() compares with.
    m_codes.insert(code, {clientId, redirectUri, field(q, "code_challenge").toLatin1(), state});
    QUrl to(redirectUri);
    switch (answer) {
    case Answer::Code: break;
    case Answer::WrongState: state += QLatin1Char('x'); break;
    case Answer::ReplayedCode:
        // Without an earlier code, on the first sign-in or after Denied, this one's own code and
        // state are sent as for Code.
        if (m_codes.contains(m_lastCode)) {
            state = m_codes[m_lastCode].state;
            code = m_lastCode;
        }
        break;
    case Answer::OtherPort: to.setPort(m_elsewhere.serverPort()); break;
    case Answer::OtherHost: to.setHost(QStringLiteral("localhost")); break;
    // The empty code selects the error reply below and also leaves nothing for a following
    // ReplayedCode to repeat.
    case Answer::Denied: code.clear(); break;
    }
    m_lastCode = code;
    QUrlQuery back;
    if (code.isEmpty())
        back.addQueryItem(QStringLiteral("error"), QStringLiteral("access_denied"));
    else
        back.addQueryItem(QStringLiteral("code"), code);
    back.addQueryItem(QStringLiteral("state"), state); // base64url: nothing to escape
    to.setQuery(back);
    return httpResponse("302 Found", "text/plain", "", "Location: " + to.toEncoded() + "\r\n");
}

QByteArray OAuthTestServer::token(const QByteArray& body)
{
    const QUrlQuery form = formOf(body);
    const QString grant = field(form, "grant_type");
    // Recorded before any check, so grants() includes refused requests too.
    m_grants.append(grant);
    if (field(form, "client_id") != clientId)
        return refuse(QStringLiteral("invalid_client"), QStringLiteral("unknown client"));
    if (grant == QLatin1String("authorization_code")) {
        const auto found = m_codes.find(field(form, "code"));
        if (found == m_codes.end())
            return refuse(QStringLiteral("invalid_grant"), QStringLiteral("unknown code"));
        if (found->used)
            return refuse(QStringLiteral("invalid_grant"), QStringLiteral("code used"));
        // Marked before the remaining checks, so a wrong redirect URI or verifier spends the code
        // as well, and a second try gets "code used".
        found->used = true;
        if (found->redirectUri != field(form, "redirect_uri"))
            return refuse(QStringLiteral("invalid_grant"), QStringLiteral("redirect_uri differs"));
        const QByteArray verifier = field(form, "code_verifier").toLatin1();
        // The S256 challenge is the base64url form of the verifier's hash without padding: 32
        // bytes give 43 characters. A client that sends the "=" padding does not match.
        const QByteArray challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        if (verifier.size() < 43 || challenge != found->challenge)
            return refuse(QStringLiteral("invalid_grant"), QStringLiteral("code_verifier does not match"));
        return issue(true);
    }
    if (grant == QLatin1String("refresh_token")) {
        const QString refreshToken = field(form, "refresh_token");
        // Revoking covers the tokens issued up to that moment; a sign-in afterwards gives a
        // refresh token that works.
        if (!m_refreshTokens.contains(refreshToken) || m_revoked.contains(refreshToken))
            return refuse(QStringLiteral("invalid_grant"), QStringLiteral("refresh token revoked"));
        // No new refresh token is sent here, so the client has to keep the one it has.
        return issue(false);
    }
    return refuse(QStringLiteral("unsupported_grant_type"), grant);
}

QByteArray OAuthTestServer::refuse(const QString& error, const QString& why)
{
    m_refusals.append(error + QLatin1String(": ") + why);
    return httpResponse("400 Bad Request", "application/json",
                        json({{QStringLiteral("error"), error}, {QStringLiteral("error_description"), why}}));
}

QByteArray OAuthTestServer::issue(bool withRefreshToken)
{
    const QString accessToken = randomToken("at-");
    m_accessTokens.append(accessToken);
    // Appending keeps the earlier tokens. The file is closed when this method returns, before
    // respond() sends the reply, so the token is on file before the client can use it.
    QFile file(m_tokenFile);
    if (file.open(QIODevice::Append))
        file.write(accessToken.toLatin1() + '\n');
    QJsonObject token{{QStringLiteral("access_token"), accessToken},
                      {QStringLiteral("token_type"), QStringLiteral("Bearer")},
                      {QStringLiteral("expires_in"), double(expiresIn)}};
    if (withRefreshToken) {
        const QString refreshToken = randomToken("rt-");
        m_refreshTokens.insert(refreshToken);
        token.insert(QStringLiteral("refresh_token"), refreshToken);
    }
    return httpResponse("200 OK", "application/json", json(token));
}

// Returns before the page is loaded; lastPage and visits change later, when the event loop
// delivers finished.
bool FollowingBrowser::open(const QUrl& url)
{
    opened.append(url);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    // A page that stalls for 5 seconds ends with an error, which also emits finished, so visits
    // still goes up.
    request.setTransferTimeout(5000);
    QNetworkReply* reply = m_network.get(request);
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
        lastPage = reply->readAll();
        ++visits;
        reply->deleteLater();
    });
    return true;
}

} // namespace testsupport
