#include "lists/csvreader.h"

#include "platform/error.h"

#include <cstring>

namespace csv {
namespace {

constexpr QByteArrayView kByteOrderMark("\xEF\xBB\xBF");
// A column of addresses is recognised by its cells in this many rows.
constexpr qsizetype kRowsLookedAt = 1000;

const QStringList kAddressNames{QStringLiteral("email"), QStringLiteral("e-mail"), QStringLiteral("mail"),
                                QStringLiteral("address")};

// The line ends in [p, end): an LF, or a CR not followed by an LF.
qsizetype lineEndsIn(const char* p, const char* end)
{
    qsizetype ends = 0;
    for (; p < end; ++p)
        ends += (*p == '\n') | ((*p == '\r') & (p + 1 == end || p[1] != '\n'));
    return ends;
}

qsizetype countOf(char c, const char* p, const char* end)
{
    qsizetype n = 0;
    while ((p = static_cast<const char*>(std::memchr(p, c, size_t(end - p)))) != nullptr) {
        ++n;
        ++p;
    }
    return n;
}

// The separator the header row uses most, outside quotes; a comma when it
// uses none (a single column).
char separatorOf(QByteArrayView text)
{
    qsizetype commas = 0, semicolons = 0, tabs = 0;
    bool quoted = false;
    for (char c : text) {
        if (c == '"')
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == '\r' || c == '\n')
            break;
        commas += c == ',';
        semicolons += c == ';';
        tabs += c == '\t';
    }
    if (tabs > commas && tabs > semicolons)
        return '\t';
    return semicolons > commas ? ';' : ',';
}

// Reads the rows of a table one after the other, writing each cell's text
// over the file's bytes: a cell is never longer than its bytes in the file,
// so what is written never overtakes what is still to read.
class RowReader {
public:
    RowReader(Table& table, qsizetype start, const QString& fileName)
        : m_table(table),
          m_base(table.text.data()),
          m_out(m_base),
          m_p(m_base + start),
          m_end(m_base + table.text.size()),
          m_fileName(fileName)
    {
        const char separator = table.format.separator;
        for (char c : {separator, '\r', '\n'})
            m_special[uchar(c)] = true;
    }

    // Reads the next row's cells onto the table's; false at the end.
    bool readRow()
    {
        if (m_p == m_end)
            return false;
        m_rowLine = m_line;
        m_rowOut = m_out;
        for (;;) {
            readCell();
            if (m_p == m_end) {
                m_table.format.finalLineEnd = false;
                return true;
            }
            if (*m_p == m_table.format.separator) {
                ++m_p;
                continue;
            }
            m_lastLineEnd = LineEnd::Lf;
            if (*m_p == '\r') {
                m_lastLineEnd = LineEnd::Cr;
                if (m_p + 1 < m_end && m_p[1] == '\n') {
                    m_lastLineEnd = LineEnd::CrLf;
                    ++m_p;
                }
            }
            ++m_p;
            ++m_line;
            return true;
        }
    }

    // Forgets the cells of the row just read from index first on.
    void dropRow(size_t first)
    {
        m_table.cells.resize(first);
        m_out = m_rowOut;
    }

    qsizetype rowLine() const { return m_rowLine; }
    LineEnd lastLineEnd() const { return m_lastLineEnd; }
    bool everyCellQuoted() const { return m_everyCellQuoted; }
    qsizetype length() const { return m_out - m_base; }

private:
    void readCell()
    {
        char* const start = m_out;
        if (m_p < m_end && *m_p == '"')
            readQuoted();
        else
            m_everyCellQuoted = false;
        // Unquoted text, or what follows a closing quote, is taken as it is.
        while (m_p < m_end && !m_special[uchar(*m_p)])
            *m_out++ = *m_p++;
        m_table.cells.push_back({quint32(start - m_base), quint32(m_out - start)});
    }

    void readQuoted()
    {
        const qsizetype began = m_line;
        ++m_p;
        for (;;) {
            const auto* quote = static_cast<const char*>(std::memchr(m_p, '"', size_t(m_end - m_p)));
            if (!quote)
                throw AppError(QStringLiteral("Line %1 of %2: the quoted cell that begins there has no closing quote")
                                   .arg(began)
                                   .arg(m_fileName));
            m_line += lineEndsIn(m_p, quote);
            std::memmove(m_out, m_p, size_t(quote - m_p));
            m_out += quote - m_p;
            m_p = quote + 1;
            if (m_p == m_end || *m_p != '"')
                return;
            *m_out++ = '"'; // a doubled quote stands for one
            ++m_p;
        }
    }

    Table& m_table;
    char* const m_base;
    char* m_out;
    const char* m_p;
    const char* const m_end;
    const QString& m_fileName;
    bool m_special[256] = {};
    qsizetype m_line = 1;
    qsizetype m_rowLine = 1;
    char* m_rowOut = nullptr;
    LineEnd m_lastLineEnd = LineEnd::CrLf;
    bool m_everyCellQuoted = true;
};

QByteArrayView cellView(const Table& table, size_t index)
{
    const Cell& cell = table.cells[index];
    return QByteArrayView(table.text.constData() + cell.offset, cell.size);
}

// The column named as one of addresses, else the first whose cells in the
// first rows are all addresses (empty cells aside, at least one not); -1.
int addressColumnOf(const Table& table)
{
    for (int c = 0; c < table.columns.size(); ++c)
        if (kAddressNames.contains(table.columns[c].trimmed(), Qt::CaseInsensitive))
            return c;
    const size_t columns = size_t(table.columns.size());
    const size_t rows = std::min(table.cells.size() / columns, size_t(kRowsLookedAt));
    for (size_t c = 0; c < columns; ++c) {
        bool any = false;
        bool all = true;
        for (size_t r = 0; r < rows && all; ++r) {
            const QByteArrayView cell = cellView(table, r * columns + c);
            any |= !cell.isEmpty();
            all = cell.isEmpty() || looksLikeAddress(cell);
        }
        if (any && all)
            return int(c);
    }
    return -1;
}

void checkHeader(const Table& table, const QString& fileName)
{
    const QString header = table.columns.join(QLatin1Char(table.format.separator));
    for (int c = 0; c < table.columns.size(); ++c) {
        const QString name = table.columns[c].trimmed();
        if (name.isEmpty())
            throw AppError(
                QStringLiteral("Column %1 of the header of %2 has no name: %3").arg(c + 1).arg(fileName, header));
        for (int earlier = 0; earlier < c; ++earlier)
            if (table.columns[earlier].trimmed().compare(name, Qt::CaseInsensitive) == 0)
                throw AppError(
                    QStringLiteral("The header of %1 names the column \"%2\" twice: %3").arg(fileName, name, header));
    }
}

} // namespace

bool looksLikeAddress(QByteArrayView cell)
{
    const qsizetype at = cell.indexOf('@');
    if (at <= 0 || at == cell.size() - 1)
        return false;
    return std::none_of(cell.begin(), cell.end(), [](char c) { return uchar(c) <= ' '; });
}

Table readTable(QByteArray bytes, const QString& fileName)
{
    Table table;
    table.text = std::move(bytes);
    QByteArrayView text(table.text);
    if (const void* nul = std::memchr(text.data(), 0, size_t(text.size())))
        throw AppError(QStringLiteral("Line %1 of %2 holds a NUL character")
                           .arg(lineEndsIn(text.data(), static_cast<const char*>(nul)) + 1)
                           .arg(fileName));
    qsizetype start = 0;
    if (text.startsWith(kByteOrderMark)) {
        table.format.byteOrderMark = true;
        start = kByteOrderMark.size();
    }
    text = text.sliced(start);
    table.format.encoding = textcodec::encodingOf(text);
    table.format.separator = separatorOf(text);

    RowReader reader(table, start, fileName);
    while (reader.readRow() && table.cells.size() == 1 && table.cells[0].size == 0)
        reader.dropRow(0); // empty lines before the header
    if (table.cells.empty())
        throw AppError(QStringLiteral("%1 has no header row").arg(fileName));
    table.format.lineEnd = reader.lastLineEnd();
    for (size_t c = 0; c < table.cells.size(); ++c)
        table.columns.append(textcodec::decodeAs(cellView(table, c), table.format.encoding));
    checkHeader(table, fileName);
    // The header's text stays where it is, ahead of the first row's.
    table.cells.clear();

    // A line at most a row: the cells need no second allocation.
    const char* end = table.text.constData() + table.text.size();
    qsizetype lines = countOf('\n', table.text.constData(), end);
    if (lines == 0)
        lines = countOf('\r', table.text.constData(), end);
    const size_t columns = size_t(table.columns.size());
    table.cells.reserve(size_t(lines + 1) * columns);
    for (;;) {
        const size_t first = table.cells.size();
        if (!reader.readRow())
            break;
        const size_t read = table.cells.size() - first;
        if (read == columns)
            continue;
        if (read == 1 && table.cells[first].size == 0) {
            reader.dropRow(first); // an empty line
            continue;
        }
        if (table.oddRows.size() < kOddRowsNamed)
            table.oddRows.append({reader.rowLine(), qsizetype(read)});
        ++table.oddRowCount;
        reader.dropRow(first);
    }
    table.format.quoteAll = reader.everyCellQuoted();
    table.text.truncate(reader.length());

    table.addressColumn = addressColumnOf(table);
    if (table.addressColumn < 0)
        throw AppError(QStringLiteral("No column of %1 holds the addresses: name it email, e-mail, mail or "
                                      "address. The header: %2")
                           .arg(fileName, table.columns.join(QLatin1Char(table.format.separator))));
    return table;
}

} // namespace csv
