#include "inifile.h"

#include "error.h"
#include "fileio.h"

namespace {

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The section name of a "[Section]" line, or a null array for other lines.
QByteArray sectionName(const QByteArray& line)
{
    const QByteArray trimmed = line.trimmed();
    if (trimmed.size() < 2 || !trimmed.startsWith('[') || !trimmed.endsWith(']'))
        return {};
    return trimmed.mid(1, trimmed.size() - 2).trimmed();
}

// Splits "key=value"; false for lines without '=' or with an empty key.
bool splitEntry(const QByteArray& line, QByteArray& key, QByteArray& value)
{
    const qsizetype eq = line.indexOf('=');
    if (eq <= 0)
        return false;
    key = line.left(eq).trimmed();
    value = line.mid(eq + 1).trimmed();
    return !key.isEmpty();
}

} // namespace

IniFile::IniFile(const QString& path) : m_path(path)
{
    try {
        m_lines = fileio::splitLines(fileio::readFile(path));
    } catch (const AppError&) {
        // A missing or unreadable file reads as empty.
    }
}

IniFile::Position IniFile::find(const QByteArray& section, const QByteArray& key) const
{
    Position pos;
    bool inSection = false;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const QByteArray& line = m_lines[i];
        const QByteArray name = sectionName(line);
        if (!name.isNull()) {
            if (inSection)
                break; // the section ends here
            inSection = sameName(name, section);
            if (inSection)
                pos.sectionLine = pos.insertAt = i;
            continue;
        }
        if (!inSection)
            continue;
        if (!line.trimmed().isEmpty())
            pos.insertAt = i;
        QByteArray k, v;
        if (splitEntry(line, k, v) && sameName(k, key)) {
            pos.keyLine = i;
            return pos;
        }
    }
    return pos;
}

QByteArray IniFile::readString(const QByteArray& section, const QByteArray& key,
                               const QByteArray& defaultValue) const
{
    const Position pos = find(section, key);
    if (pos.keyLine < 0)
        return defaultValue;
    QByteArray k, v;
    splitEntry(m_lines[pos.keyLine], k, v);
    return v;
}

int IniFile::readInteger(const QByteArray& section, const QByteArray& key, int defaultValue) const
{
    bool ok = false;
    const int value = readString(section, key, QByteArray()).toInt(&ok, 10);
    return ok ? value : defaultValue;
}

void IniFile::writeString(const QByteArray& section, const QByteArray& key, const QByteArray& value)
{
    const QByteArray entry = key + '=' + value;
    const Position pos = find(section, key);
    if (pos.keyLine >= 0) {
        m_lines[pos.keyLine] = entry;
    } else if (pos.sectionLine >= 0) {
        m_lines.insert(pos.insertAt + 1, entry);
    } else {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QByteArray());
        m_lines.append('[' + section + ']');
        m_lines.append(entry);
    }
    save();
}

void IniFile::writeInteger(const QByteArray& section, const QByteArray& key, int value)
{
    writeString(section, key, QByteArray::number(value));
}

void IniFile::save() const
{
    try {
        fileio::saveFile(m_path, fileio::joinLines(m_lines));
    } catch (const AppError&) {
        throw AppError(withFileName("Unable to write to %s", m_path));
    }
}
