// Any text as a message template and any cells as a row: parsing, binding
// and filling never fail, a value never brings a line break into a header,
// and a text without fields fills as itself.
#include "mailing/mergefields.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The text, then the header and the row, each cut at NUL bytes.
    const QList<QByteArray> parts = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0');
    const QString text = QString::fromUtf8(parts.value(0));
    QStringList columns, cells;
    for (qsizetype i = 1; i < parts.size(); ++i)
        (i % 2 ? columns : cells).append(QString::fromUtf8(parts[i]));

    mergefields::Template parsed(text);
    const QStringList unknown = parsed.bind(columns);
    (void)mergefields::unknownFieldLines(unknown, columns);
    (void)parsed.emptyField(cells);
    const QString header = parsed.fill(cells, mergefields::Form::Header);
    const QString body = parsed.fill(cells, mergefields::Form::Body);
    const bool textBreaks = text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!textBreaks && (header.contains(QLatin1Char('\r')) || header.contains(QLatin1Char('\n'))))
        std::abort(); // a value started a header line of its own
    if (!parsed.hasFields()
        && (header != QString(text).replace(QStringLiteral("{{{{"), QStringLiteral("{{")) || body != header))
        std::abort(); // a text without fields is itself, "{{{{" read as "{{"
    return 0;
}
