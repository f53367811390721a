// Any bytes as a Markdown message (after the UTF-8 decoding the message
// area does): the HTML part is valid UTF-8 and holds none of the markup the
// writer never makes, whatever the text holds (raw HTML is text).
#include "markdown/htmldocument.h"

#include <QString>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray html = markdown::htmlDocument(text, {text.left(40), {}, QStringLiteral("https://e.example/u")});
    if (QString::fromUtf8(html).toUtf8() != html)
        std::abort(); // not valid UTF-8
    const QByteArray lower = html.toLower();
    for (const char* markup : {"<script", "<img", "<iframe", "<object", "<style", "<link", "<!--"})
        if (lower.contains(markup))
            std::abort();
    return 0;
}
