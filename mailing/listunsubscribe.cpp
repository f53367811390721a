#include "mailing/listunsubscribe.h"

#include "transport/customsmtpclient.h"
#include "transport/headertext.h"

#include <QUrl>

namespace listunsubscribe {

namespace {

const QString kAddressField = QStringLiteral("{address}");
const QString kHeaderName = QStringLiteral("List-Unsubscribe:");
constexpr qsizetype kFoldAt = 78;       // the line length RFC 5322 asks for
constexpr qsizetype kMaxTemplate = 900; // leaves room for the address within 998

QString percentEncoded(const QString& text, const QByteArray& kept)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, kept));
}

// "<mailto:from?subject=UNSUBSCRIBE%20recipient>": the addresses in UTF-8,
// percent-encoded but for "@" (and "+" in the From address, where it is no
// blank), so that the URL is ASCII and holds none of ",<>?&" of its own.
QString mailtoStart(const QString& fromSpec)
{
    return QStringLiteral("<mailto:") + percentEncoded(fromSpec, "@+") + QStringLiteral("?subject=UNSUBSCRIBE%20");
}

QString httpsUrl(const QString& urlTemplate, const QString& recipientSpec)
{
    QString url = urlTemplate;
    return url.replace(kAddressField, percentEncoded(recipientSpec, {}));
}

bool isUrlText(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() <= 32 || c.unicode() >= 127 || c == QLatin1Char('<') || c == QLatin1Char('>')
            || c == QLatin1Char('"'))
            return false;
    return true;
}

} // namespace

QString urlProblem(const QString& urlTemplate)
{
    if (urlTemplate.isEmpty())
        return {};
    QString sample = urlTemplate;
    sample.replace(kAddressField, QStringLiteral("a%40example.com"));
    const QUrl url(sample, QUrl::StrictMode);
    if (urlTemplate.size() > kMaxTemplate || !isUrlText(sample) || !url.isValid()
        || url.scheme() != QLatin1String("https") || url.host().isEmpty()
        || !sample.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        return QStringLiteral("The Unsubscribe URL must be a web address that starts with https:// (at most 900 "
                              "characters, {address} standing for the recipient), for example "
                              "https://example.com/unsubscribe?address={address}");
    return {};
}

QStringList headerLines(const Options& options, const QString& from, const QString& recipient)
{
    return Header(options, from).lines(recipient);
}

Header::Header(Options options, QString from) : m_made(true), m_options(std::move(options)), m_from(std::move(from))
{
    if (!m_options.addHeader)
        return;
    const QString fromSpec = headertext::asciiDomain(headertext::addrSpec(m_from));
    if (!fromSpec.isEmpty())
        m_mailtoStart = mailtoStart(fromSpec);
    m_oneClick = !m_options.urlTemplate.isEmpty() && urlProblem(m_options.urlTemplate).isEmpty();
}

QStringList Header::lines(const QString& recipient) const
{
    if (!m_options.addHeader)
        return {};
    const QString recipientSpec = headertext::addrSpec(recipient);
    QStringList urls;
    if (!m_mailtoStart.isEmpty())
        urls.append(m_mailtoStart + percentEncoded(recipientSpec, "@") + QLatin1Char('>'));
    if (m_oneClick)
        urls.append(QLatin1Char('<') + httpsUrl(m_options.urlTemplate, recipientSpec) + QLatin1Char('>'));

    // A URL that cannot fit a line of its own is left out.
    urls.removeIf([](const QString& url) { return url.size() + 2 > TCustomSmtpClient::MaxWireLineLength; });
    if (urls.isEmpty())
        return {};
    // Folded before a URL that would take the line past 78 characters, the
    // first one too, so that no URL is ever cut (RFC 5322 2.2.3).
    QStringList lines;
    QString line = kHeaderName;
    for (qsizetype i = 0; i < urls.size(); ++i) {
        const QString segment = QLatin1Char(' ') + urls[i] + (i + 1 < urls.size() ? QStringLiteral(",") : QString());
        if (line.size() + segment.size() > kFoldAt) {
            lines.append(line);
            line = segment;
        } else {
            line += segment;
        }
    }
    lines.append(line);
    if (m_oneClick && urls.last().startsWith(QLatin1String("<https:")))
        lines.append(QStringLiteral("List-Unsubscribe-Post: List-Unsubscribe=One-Click"));
    return lines;
}

QString Header::oneClickUrl(const QString& recipient) const
{
    if (!m_options.addHeader || !m_oneClick)
        return {};
    return httpsUrl(m_options.urlTemplate, headertext::addrSpec(recipient));
}

} // namespace listunsubscribe
