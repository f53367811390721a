#include "tokenendpoint.h"

#include "platform/application.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>

namespace {

// The answer's JSON; a token is taken only from a 200 with a token type of Bearer.
TokenResponse readAnswer(int status, const QByteArray& body)
{
    TokenResponse r;
    const QJsonObject json = QJsonDocument::fromJson(body).object();
    r.error = json.value(QLatin1String("error")).toString();
    if (status == 200 && r.error.isEmpty()) {
        r.accessToken = json.value(QLatin1String("access_token")).toString();
        r.refreshToken = json.value(QLatin1String("refresh_token")).toString();
        const QJsonValue expires = json.value(QLatin1String("expires_in"));
        r.expiresIn = expires.isString() ? expires.toString().toLongLong() : qint64(expires.toDouble());
        const QString type = json.value(QLatin1String("token_type")).toString();
        if (r.accessToken.isEmpty() || type.compare(QLatin1String("Bearer"), Qt::CaseInsensitive) != 0)
            r.failure = QStringLiteral("The token endpoint's answer holds no bearer token");
        return r;
    }
    if (r.error.isEmpty()) {
        r.failure = QStringLiteral("The token endpoint answered HTTP %1").arg(status);
        return r;
    }
    const QString description = json.value(QLatin1String("error_description")).toString().simplified();
    r.failure = QStringLiteral("The token endpoint refused: %1").arg(r.error);
    if (!description.isEmpty())
        r.failure += QStringLiteral(" (%1)").arg(description.left(300));
    return r;
}

} // namespace

QByteArray formEncoded(const FormFields& fields)
{
    QByteArray body;
    for (const auto& [name, value] : fields) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

TokenEndpoint::TokenEndpoint(QNetworkAccessManager& network) : m_network(network) {}

TokenResponse TokenEndpoint::exchangeCode(const OAuthEndpoints& endpoints, const OAuthAccount& account,
                                          const QString& code, const QByteArray& verifier, const QString& redirectUri)
{
    return post(endpoints.token, account,
                {{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                 {QStringLiteral("code"), code},
                 {QStringLiteral("redirect_uri"), redirectUri},
                 {QStringLiteral("code_verifier"), QString::fromLatin1(verifier)}});
}

TokenResponse TokenEndpoint::refresh(const OAuthEndpoints& endpoints, const OAuthAccount& account,
                                     const QString& refreshToken)
{
    return post(endpoints.token, account,
                {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                 {QStringLiteral("refresh_token"), refreshToken},
                 {QStringLiteral("scope"), endpoints.scopes}});
}

TokenResponse TokenEndpoint::post(const QUrl& url, const OAuthAccount& account, FormFields form)
{
    if (const QString problem = endpointUrlProblem(url, QStringLiteral("token URL")); !problem.isEmpty())
        return {{}, {}, 0, {}, problem};
    form.append({QStringLiteral("client_id"), account.clientId});
    if (!account.clientSecret.isEmpty())
        form.append({QStringLiteral("client_secret"), account.clientSecret});

    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("Accept", "application/json");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(timeoutMs);
    const std::unique_ptr<QNetworkReply> reply(m_network.post(request, formEncoded(form)));
    // The transfer timeout ends it too; the margin is for the reply's own end.
    if (!Application::waitFor([&reply] { return reply->isFinished(); }, timeoutMs + 1000))
        reply->abort(); // the program is closing

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0) {
        const QString reason = reply->error() == QNetworkReply::OperationCanceledError
            ? QStringLiteral("no answer within %1 seconds").arg(timeoutMs / 1000.0)
            : reply->errorString();
        return {{}, {}, 0, {}, QStringLiteral("The token endpoint could not be reached: %1").arg(reason)};
    }
    return readAnswer(status, reply->read(256 * 1024));
}
