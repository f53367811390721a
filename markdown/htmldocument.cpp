/*
 * Wraps a rendered body in a complete HTML page by joining fixed markup with escaped values.
 * htmlDocument renders the Markdown and hands the result to htmlDocumentAround, which appends
 * every piece in page order to one byte array.
 */
#include "markdown/htmldocument.h"

#include "markdown/htmlwriter.h"

namespace markdown {

namespace {

// Few lines: each is a step of the transfer.
constexpr char kHead[] = "<!DOCTYPE html><html lang=\"";
constexpr char kMeta[] = "\"><head><meta charset=\"utf-8\">"
                         "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><title>";
constexpr char kBodyOpen[] =
    "</title></head>\n<body style=\"margin: 0; padding: 0; background: #ffffff\">"
    "<div style=\"max-width: 40em; margin: 0 auto; padding: 16px; font-family: Helvetica, Arial, sans-serif; "
    "font-size: 16px; line-height: 1.5; color: #222222; overflow-wrap: break-word\">\n";
// After the body's last line.
constexpr char kUnsubscribeOpen[] = "<hr style=\"border: 0; border-top: 1px solid #c8c8c8; margin-top: 2em\">"
                                    "<p style=\"font-size: 13px; color: #666666\"><a href=\"";
constexpr char kUnsubscribeClose[] = "\" style=\"color: #666666\">Unsubscribe</a></p>";
constexpr char kBodyClose[] = "</div></body></html>\n";

QByteArray escaped(const QString& text)
{
    // Quotes are escaped as well as angle brackets, so the result fits an attribute such as href
    // and not only element text.
    return text.toHtmlEscaped().toUtf8();
}

} // namespace

QByteArray htmlDocument(const QString& markdown, const HtmlMessage& message)
{
    return htmlDocumentAround(htmlOf(markdown.toUtf8()), message);
}

QByteArray htmlDocumentAround(const QByteArray& bodyHtml, const HtmlMessage& message)
{
    QByteArray html;
    // The 1024 bytes leave room for the fixed markup; a long title or link costs at most another
    // allocation.
    html.reserve(bodyHtml.size() + 1024);
    html.append(kHead).append(escaped(message.language.isEmpty() ? QStringLiteral("en") : message.language));
    html.append(kMeta).append(escaped(message.title)).append(kBodyOpen);
    // The body goes in unescaped, so it must already be HTML; plain text passed here would be read
    // as markup.
    html.append(bodyHtml);
    if (!message.unsubscribeUrl.isEmpty())
        html.append(kUnsubscribeOpen).append(escaped(message.unsubscribeUrl)).append(kUnsubscribeClose);
    html.append(kBodyClose);
    return html;
}

} // namespace markdown
