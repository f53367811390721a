#include "platform/widgets/memotext.h"

#include "platform/fileio.h"

#include <QPlainTextEdit>
#include <QTextBlock>

QString memoText(const QPlainTextEdit* memo)
{
    QString text;
    const QTextDocument* doc = memo->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block != doc->begin())
            text += QLatin1String("\r\n");
        text += block.text();
    }
    // A line separator typed with Shift+Enter ends a line as well.
    text.replace(QChar::LineSeparator, QLatin1String("\r\n"));
    return text;
}

void setMemoText(QPlainTextEdit* memo, QStringView text)
{
    QString plain;
    plain.reserve(text.size());
    bool first = true;
    fileio::forEachLine(text, [&](QStringView line) {
        if (!first)
            plain += QLatin1Char('\n');
        plain += line;
        first = false;
    });
    // forEachLine drops the empty line after a final line end; the memo keeps it.
    if (!text.isEmpty() && (text.back() == QLatin1Char('\r') || text.back() == QLatin1Char('\n')))
        plain += QLatin1Char('\n');
    memo->setPlainText(plain);
}
