#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <bit>
#include <cstring>

#include "error.h"

// File access for the program's text files. Files are read and written byte
// for byte; a failure throws AppError with the text the user sees.
namespace fileio {

// A file larger than its reader takes.
class FileTooLargeError : public AppError {
public:
    using AppError::AppError;
};

// The bytes of a regular file of at most maxSize bytes. It is opened
// without waiting, so a FIFO or a device never blocks the caller; what is
// not a regular file is refused before anything is read, a larger file
// before its content is read, and a file that grows while it is read is
// never read beyond maxSize.
// "Cannot open file %s" when the file cannot be opened or read,
// "Cannot open file %s: not a regular file" for a FIFO, a device or a
// folder; FileTooLargeError "Cannot open file %s: larger than N MB" (or
// N bytes) above maxSize.
QByteArray readFile(const QString& path, qsizetype maxSize);

// The largest address file (or log) read as a list. The main window's
// list holds the file plus 16 bytes an entry, about 420 MB at this bound:
// as much as a desktop program may take, and several million addresses.
inline constexpr qsizetype kMaxListFileSize = qsizetype(256) << 20;

// The program's own files in its data folder (journals, reports, the
// suppression file, the log) are opened through these, so that nobody who
// can put a file there can turn one against the user: a symbolic link is
// never followed (it could point anywhere, and the program often runs as
// root), the open never waits (a FIFO would block the window for good), and
// only a regular file is used.
enum class DataAccess {
    Read,      // an existing file, read only
    Append,    // written at its end (and read), created when missing
    CreateNew, // created, never an existing name (O_EXCL)
};

struct DataFile {
    int fd = -1;               // the open file, the caller's to close; -1 when refused
    int error = 0;             // errno of a refusal: ENOENT missing, EEXIST taken (CreateNew)
    bool symbolicLink = false; // refused because the name is a symbolic link
    bool notRegular = false;   // refused because it is a FIFO, a device, a folder…
    QString refusal;           // "Cannot use PATH: a symbolic link", "...: not a regular file", or the system's reason
};
DataFile openDataFile(const QString& path, DataAccess access);

// "Cannot use PATH: reason", the line of every such refusal.
QString cannotUse(const QString& path, const QString& reason);

// Why the data folder cannot hold the program's files: "Cannot use FOLDER:
// a symbolic link" or "...: not a folder"; empty when it can. The files are
// opened by their paths, so the folder itself is checked once before they are.
QString dataFolderRefusal(const QString& folder);

// readFile() for a file of the data folder, opened as openDataFile() does;
// a missing file reads as empty. AppError with the refusal otherwise.
QByteArray readDataFile(const QString& path, qsizetype maxSize);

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

namespace detail {
// The first CR or LF in [p, end), or end.
template <class Char> const Char* findLineEnd(const Char* p, const Char* end)
{
    while (p < end && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

// The same for bytes, eight at a time past those above CR, which are nearly
// all of a text's bytes.
inline const char* findLineEnd(const char* p, const char* end)
{
    constexpr quint64 kOnes = 0x0101010101010101u;
    constexpr quint64 kHighs = 0x8080808080808080u;
    while (p < end) {
        if (std::endian::native == std::endian::little && end - p >= 8) {
            quint64 word;
            std::memcpy(&word, p, 8);
            // The high bit of each byte below 0x0e, exact up to the first of
            // them (a borrow can only mark bytes above it).
            const quint64 below = (word - kOnes * 0x0e) & ~word & kHighs;
            if (below == 0) {
                p += 8;
                continue;
            }
            p += std::countr_zero(below) / 8;
        }
        if (*p == '\r' || *p == '\n')
            return p;
        ++p;
    }
    return end;
}

template <class View, class Char, class F> void forEachLine(const Char* p, qsizetype size, F&& line)
{
    const Char* const end = p + size;
    const Char* start = p;
    while ((p = findLineEnd(p, end)) < end) {
        line(View(start, p - start));
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
            ++p;
        start = ++p;
    }
    if (start < end)
        line(View(start, end - start));
}
} // namespace detail

// Calls line(QByteArrayView) for each line of a text: each ends at CR LF, a
// lone CR or a lone LF; a last line without a line end counts, a final line
// end adds no empty line.
template <class F> void forEachLine(QByteArrayView text, F&& line)
{
    detail::forEachLine<QByteArrayView>(text.data(), text.size(), line);
}

// The same for a text, with line(QStringView).
template <class F> void forEachLine(QStringView text, F&& line)
{
    detail::forEachLine<QStringView>(text.utf16(), text.size(), line);
}

// The lines of a text, split as forEachLine does.
QList<QByteArray> splitLines(const QByteArray& text);
QStringList splitLines(QStringView text);

// Each line followed by CR LF.
QByteArray joinLines(const QList<QByteArray>& lines);

} // namespace fileio
