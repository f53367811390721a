#pragma once

#include "app/secondstamp.h"

#include <QByteArray>
#include <QString>
#include <functional>

// The activity log: time-stamped lines appended to one file across runs of
// the program. The file is opened on demand and kept open between lines
// until close(); while open it may be read and written by others. Every
// line goes to the file in one unbuffered write, and the file is a plain
// descriptor in append mode, so reopening the log after each recipient of a
// send run costs one open and one close.
class ActivityLog {
public:
    // onFailure receives "Can't create log file " and the path whenever the
    // file can neither be opened nor created ("Cannot use PATH: a symbolic
    // link" or "...: not a regular file" when it is no file to write); onWriteFailure receives
    // "Cannot write to the log file ", the path and the system's reason
    // once when writes start to fail (again after a write that succeeded).
    explicit ActivityLog(std::function<void(const QString&)> onFailure,
                         std::function<void(const QString&)> onWriteFailure = {});
    ~ActivityLog() { close(); }
    ActivityLog(const ActivityLog&) = delete;
    ActivityLog& operator=(const ActivityLog&) = delete;

    const QString& fileName() const { return m_fileName; }
    // Closes the file; the next line goes to the new one.
    void setFileName(const QString& fileName);
    bool isOpen() const { return m_fd >= 0; }

    // (Re)opens the file, creating it when missing; reports a failure and
    // stays closed when that is impossible.
    void open();
    void close();
    // Appends the time stamp, the text and CR LF, opening the file first
    // when it is closed. A line that finds no file, or that cannot be
    // written (a full disk), is lost and costs the caller nothing.
    void write(const QString& text);

private:
    void writeFailed(int error);

    QString m_fileName;
    std::function<void(const QString&)> m_onFailure;
    std::function<void(const QString&)> m_onWriteFailure;
    bool m_writeFailureReported = false;
    int m_fd = -1;
    SecondStamp m_stamp;
};
