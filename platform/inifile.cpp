/*
 * Holds a settings file in memory as a list of lines and edits that list in place, so comments,
 * blank lines and unknown entries survive a write. The constructor loads and decodes the text
 * once. Reads and writes share one search that yields line indexes; a write then replaces or
 * inserts lines and saves the whole list in the encoding found at load. The indexes hold only
 * until the list next changes.
 */
#include "inifile.h"

#include "error.h"
#include "fileio.h"

namespace {

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Without the blanks and control characters of ASCII around it, as the
// 8-bit reader trimmed: a no-break space of a Latin-1 file stays.
QString trimmed(QStringView text)
{
    const auto blank = [](QChar c) { return c == QLatin1Char(' ') || (c >= QChar(9) && c <= QChar(13)); };
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

// The section name of a "[Section]" line, or a null text for other lines.
QString sectionName(const QString& line)
{
    const QString text = trimmed(line);
    if (text.size() < 2 || !text.startsWith(QLatin1Char('[')) || !text.endsWith(QLatin1Char(']')))
        return {};
    // "[ Main ]" gives "Main". "[]" gives an empty but non-null text, so it still counts as a
    // section line.
    return trimmed(QStringView(text).sliced(1, text.size() - 2));
}

bool holdsLineBreak(QStringView text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(QChar(0));
}

// Splits "key=value"; false for lines without '=' or with an empty key.
bool splitEntry(const QString& line, QString& key, QString& value)
{
    // The first '=' splits, so "a=b=c" has the key "a" and the value "b=c".
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    key = trimmed(QStringView(line).left(eq));
    value = trimmed(QStringView(line).sliced(eq + 1));
    return !key.isEmpty();
}

} // namespace

IniFile::IniFile(const QString& path) : m_path(path)
{
    try {
        const textcodec::DecodedText text = textcodec::decodeText(fileio::readFile(path, kMaxSize));
        m_lines = fileio::splitLines(text.text);
        m_encoding = text.encoding;
    } catch (const AppError&) {
        // A missing or unreadable file reads as empty.
    }
}

IniFile::Position IniFile::find(const QString& section, const QString& key) const
{
    Position pos;
    bool inSection = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QString& line = m_lines[i];
        const QString name = sectionName(line);
        if (!name.isNull()) {
            // Only the first section of a given name is searched; a later one with the same name
            // is not reached.
            if (inSection)
                break; // the section ends here
            inSection = sameName(name, section);
            if (inSection)
                pos.sectionLine = pos.insertAt = i;
            continue;
        }
        if (!inSection)
            continue;
        if (!trimmed(line).isEmpty())
            pos.insertAt = i;
        QString k, v;
        if (splitEntry(line, k, v) && sameName(k, key)) {
            pos.keyLine = i;
            return pos;
        }
    }
    return pos;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Position pos = find(section, key);
    if (pos.keyLine < 0)
        return defaultValue;
    QString k, v;
    splitEntry(m_lines[pos.keyLine], k, v);
    return v;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    bool ok = false;
    // A missing key yields a null text, which fails to parse just like an empty value or one
    // beyond the range of int.
    const int value = readString(section, key, QString()).toInt(&ok, 10);
    return ok ? value : defaultValue;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // Checked before the list is touched, so a refusal leaves memory and file alike.
    if (holdsLineBreak(section) || holdsLineBreak(key) || holdsLineBreak(value))
        return false;
    const QString entry = key + QLatin1Char('=') + value;
    const Position pos = find(section, key);
    if (pos.keyLine >= 0) {
        m_lines[pos.keyLine] = entry;
    } else if (pos.sectionLine >= 0) {
        m_lines.insert(pos.insertAt + 1, entry);
    } else {
        // A blank line sets the new section off, unless the list is empty or already ends in one.
        if (!m_lines.isEmpty() && !trimmed(m_lines.last()).isEmpty())
            m_lines.append(QString());
        m_lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        m_lines.append(entry);
    }
    save();
    return true;
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::save() const
{
    try {
        QString text;
        // Every line gets CR LF, whatever line end it was read with.
        for (const QString& line : m_lines)
            text += line + QLatin1String("\r\n");
        fileio::saveFile(m_path, textcodec::encodeText(text, m_encoding));
    } catch (const AppError&) {
        throw AppError(withFileName("Unable to write to %s", m_path));
    }
}
