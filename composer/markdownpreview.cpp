/*
 * Splits the composer's text at its first line feed and renders the rest as HTML under that
 * subject; without a line feed the body is empty.
 */
#include "composer/markdownpreview.h"

#include "markdown/htmldocument.h"

MarkdownPreview::MarkdownPreview(QWidget* parent) : OfflineBrowser(parent) {}

void MarkdownPreview::showMessage(const QString& composerText)
{
    const qsizetype lineEnd = composerText.indexOf(QLatin1Char('\n'));
    const QString subject = lineEnd < 0 ? composerText : composerText.left(lineEnd);
    const QString body = lineEnd < 0 ? QString() : composerText.mid(lineEnd + 1);
    setHtml(QString::fromUtf8(markdown::htmlDocument(body, {subject, {}, {}})));
}
