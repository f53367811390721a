#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSaveFile>
#include <QString>

// File access for the program's text files. Files are read and written byte
// for byte; a failure throws AppError with the text the user sees.
namespace fileio {

// "Cannot open file %s" when the file cannot be opened or read.
QByteArray readFile(const QString& path);

// Writes through a temporary file renamed over the target, so a failed or
// short write leaves the old file whole. "Cannot create file %s" when the
// file cannot be created, "Stream write error" when a write falls short.
void saveFile(const QString& path, const QByteArray& data);

// A file written piece by piece through a temporary file that commit()
// renames over the target, so a failed or short write leaves the old file
// whole. Dropped without commit(), it leaves the target untouched.
class SaveStream {
public:
    // "Cannot create file %s" when the file cannot be created.
    explicit SaveStream(const QString& path);
    // "Stream write error" when a write falls short.
    void write(QByteArrayView data);
    void commit();

private:
    QSaveFile m_file;
};

// Calls line(QByteArrayView) for each line of a text: each ends at CR LF, a
// lone CR or a lone LF; a last line without a line end counts, a final line
// end adds no empty line.
template <class F>
void forEachLine(QByteArrayView text, F&& line)
{
    const char* p = text.data();
    const char* const end = p + text.size();
    const char* start = p;
    while (p < end) {
        if (*p != '\r' && *p != '\n') {
            ++p;
            continue;
        }
        line(QByteArrayView(start, p - start));
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
            ++p;
        start = ++p;
    }
    if (start < end)
        line(QByteArrayView(start, end - start));
}

// The lines of a text, split as forEachLine does.
QList<QByteArray> splitLines(const QByteArray& text);

// Each line followed by CR LF.
QByteArray joinLines(const QList<QByteArray>& lines);

} // namespace fileio
