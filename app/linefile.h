#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <functional>

// The files of the send run's bookkeeping in the data folder (the journals,
// the day's count): a heading line, then lines appended as things happen,
// each handed to the system at once. Opened through fileio::openDataFile,
// so a symbolic link, a FIFO or anything but a regular file is refused with
// a clear line, and read line by line, so a file of any size costs a line's
// memory.
namespace linefile {

// A line longer than this is no line of ours: it is passed over.
inline constexpr qsizetype kMaxLineLength = 16 * 1024;

// Calls line() for each whole line after the heading, without its line
// end. A missing or empty file has none. Returns the refusal ("Cannot use
// PATH: a symbolic link", "...: not written by this program" when the
// heading is none of headings); empty when the file could be read.
QString read(const QString& path, const QByteArrayList& headings, const std::function<void(QByteArrayView)>& line);

// Opens file to append lines to path: created with heading when missing
// or empty, emptied to heading when startAfresh; a last line that lost its
// end with the program is dropped, so that the next line does not join it.
// Returns the refusal, or the reason it cannot be written; empty on success.
QString openToAppend(QFile& file, const QString& path, const QByteArray& heading, bool startAfresh = false);

} // namespace linefile
