/*
 * Parses a text once into literal and field parts, then fills it for many recipients. The
 * constructor finds the fields, bind() gives each its column index, and fill(), emptyField() and
 * anyCell() look up cells by that index, so bind() must run again when the columns change. Cells
 * are fetched with QStringList::value(), which makes a row that is too short read as empty cells.
 * The free functions turn the names bind() could not place into messages with the nearest column
 * name.
 */
#include "mailing/mergefields.h"

#include "markdown/fieldtext.h"

#include <QSet>
#include <algorithm>
#include <vector>

namespace mergefields {

namespace {

const QString kOpen = QStringLiteral("{{");
const QString kClose = QStringLiteral("}}");

bool isEmptyCell(const QString& cell)
{
    return std::all_of(cell.cbegin(), cell.cend(), [](QChar c) { return c.isSpace(); });
}

// A value in a header: each line break (CR LF, CR or LF) one blank.
void appendHeaderSafe(QString& out, const QString& value)
{
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < value.size() && value[i + 1] == QLatin1Char('\n'))
                ++i;
            out.append(QLatin1Char(' '));
        } else {
            out.append(c);
        }
    }
}

// Letters to change, add or drop to turn a into b (Levenshtein), any case.
qsizetype editDistance(const QString& a, const QString& b)
{
    const QString x = a.toCaseFolded();
    const QString y = b.toCaseFolded();
    // row[j] holds the distance between the letters of x taken so far and the first j letters of
    // y; at the start x gives none, so it is j.
    std::vector<qsizetype> row(size_t(y.size()) + 1);
    for (qsizetype j = 0; j <= y.size(); ++j)
        row[size_t(j)] = j;
    for (qsizetype i = 1; i <= x.size(); ++i) {
        qsizetype diagonal = row[0];
        row[0] = i;
        for (qsizetype j = 1; j <= y.size(); ++j) {
            const qsizetype above = row[size_t(j)];
            // The cheapest of dropping, adding or changing a letter. A swap counts as two changes,
            // so "nmae" is 2 away from "name".
            row[size_t(j)] = std::min({above + 1, row[size_t(j) - 1] + 1, diagonal + (x[i - 1] == y[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[size_t(y.size())];
}

} // namespace

Template::Template(const QString& text)
{
    // Text from literalFrom on is not yet in literal; flushLiteral() copies it up to a position,
    // and the caller then moves literalFrom past what was handled.
    qsizetype literalFrom = 0;
    QString literal;
    const auto flushLiteral = [&](qsizetype upTo) {
        literal.append(QStringView(text).mid(literalFrom, upTo - literalFrom));
    };
    qsizetype pos = 0;
    bool unclosed = false; // no "}}" follows: no field either
    while ((pos = text.indexOf(kOpen, pos)) >= 0) {
        if (QStringView(text).mid(pos + 2).startsWith(kOpen)) {
            flushLiteral(pos + 2); // "{{{{" is one literal "{{"
            literalFrom = pos = pos + 4;
            continue;
        }
        const qsizetype close = unclosed ? -1 : text.indexOf(kClose, pos + 2);
        if (close < 0) {
            // An unclosed "{{" is text; a "{{{{" after it is still one "{{".
            unclosed = true;
            // literalFrom stays put, so these braces go out with the next flush; unclosed spares a
            // second search for a "}}" that cannot turn up later.
            pos += 2;
            continue;
        }
        // "a {{ {{name}}": the field is the innermost one.
        const qsizetype open = text.lastIndexOf(kOpen, close - 1);
        // In "{{{name}}" pos is 0 and open is 1, so the first "{" stays literal and the field is
        // "name".
        const qsizetype start = std::max(open, pos);
        flushLiteral(start);
        if (!literal.isEmpty())
            m_parts.append({std::exchange(literal, {}), {}});
        const QStringView inner = QStringView(text).mid(start + 2, close - start - 2);
        // The first bar divides: "{{a|b|c}}" has the name "a" and the fallback "b|c", whose blanks
        // are kept. "{{a|}}" has an empty fallback, which still counts as one, so emptyField()
        // passes over it.
        const qsizetype bar = inner.indexOf(QLatin1Char('|'));
        Part field;
        field.isField = true;
        field.text = (bar < 0 ? inner : inner.left(bar)).trimmed().toString();
        if (bar >= 0) {
            field.hasFallback = true;
            field.fallback = inner.mid(bar + 1).toString();
        }
        m_parts.append(field);
        m_hasFields = true;
        literalFrom = pos = close + 2;
    }
    flushLiteral(text.size());
    // An empty text still gets one empty part, because fill() takes the first part without looking
    // when there are no fields.
    if (!literal.isEmpty() || m_parts.isEmpty())
        m_parts.append({literal, {}});
}

QStringList Template::fieldNames() const
{
    QStringList names;
    for (const Part& part : m_parts)
        if (part.isField && !names.contains(part.text))
            names.append(part.text);
    return names;
}

QStringList Template::bind(const QStringList& columns)
{
    QStringList unknown;
    for (Part& part : m_parts) {
        if (!part.isField)
            continue;
        // Cleared first, so that binding to another list leaves no old index behind; of columns
        // with the same name the first wins.
        part.column = -1;
        for (qsizetype c = 0; c < columns.size(); ++c) {
            if (columns[c].trimmed().compare(part.text, Qt::CaseInsensitive) == 0) {
                part.column = int(c);
                break;
            }
        }
        if (part.column < 0 && !unknown.contains(part.text))
            unknown.append(part.text);
    }
    return unknown;
}

QString Template::emptyField(const QStringList& cells) const
{
    for (const Part& part : m_parts)
        if (part.isField && !part.hasFallback && part.column >= 0 && isEmptyCell(cells.value(part.column)))
            return part.text;
    return {};
}

QString Template::fill(const QStringList& cells, Form form) const
{
    // Without fields the constructor leaves a single literal part holding the whole text, with
    // "{{{{" already made "{{".
    if (!m_hasFields)
        return m_parts.first().text;
    QString out;
    for (const Part& part : m_parts) {
        if (!part.isField) {
            out.append(part.text);
            continue;
        }
        const QString cell = part.column >= 0 ? cells.value(part.column) : QString();
        // A blank cell counts as empty here, but without a fallback its blanks go in as they are.
        // An unbound field with a fallback gives the fallback.
        const QString& value = part.hasFallback && isEmptyCell(cell) ? part.fallback : cell;
        if (form == Form::Header)
            appendHeaderSafe(out, value);
        else if (form == Form::Markdown)
            out.append(markdown::fieldText(out, out.size(), value));
        else
            out.append(value);
    }
    return out;
}

bool Template::anyCell(const QStringList& cells, const std::function<bool(const QString&)>& test) const
{
    return std::any_of(m_parts.cbegin(), m_parts.cend(), [&](const Part& part) {
        return part.isField && part.column >= 0 && test(cells.value(part.column));
    });
}

QString closestColumn(const QString& name, const QStringList& columns)
{
    QString closest;
    qsizetype best = -1;
    for (const QString& column : columns) {
        const qsizetype distance = editDistance(name, column.trimmed());
        // Strictly less, so the earlier column wins a tie.
        if (best < 0 || distance < best) {
            best = distance;
            closest = column.trimmed();
        }
    }
    return closest;
}

QStringList unknownFieldLines(const QStringList& unknownNames, const QStringList& columns)
{
    QStringList lines;
    for (const QString& name : unknownNames) {
        const QString line = QStringLiteral("Unknown field {{") + name + QStringLiteral("}}");
        const QString closest = closestColumn(name, columns);
        if (columns.isEmpty())
            lines.append(line + QStringLiteral(" — the list has no columns"));
        else if (closest.contains(kClose) || closest.contains(QLatin1Char('|')))
            // A field ends at the first "}}" and its name at "|".
            lines.append(line + QStringLiteral(" — the column ") + closest
                         + QStringLiteral(" cannot be named in a field: its name holds }} or |"));
        else
            lines.append(line + QStringLiteral(" — did you mean {{") + closest + QStringLiteral("}}?"));
    }
    return lines;
}

} // namespace mergefields
