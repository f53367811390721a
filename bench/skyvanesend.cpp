/*
 * Spawns a command as a child process, waits for it and turns the kernel's usage figures into a
 * SkyvaneSend. runSkyvaneSend builds a throwaway data folder with program copy, settings, list and
 * message, then passes the argument list to runToEnd, twice when a resumed run is wanted. The
 * files must be complete on disk before the spawn, since the child reads them itself.
 */
#include "skyvanesend.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

SkyvaneSend runToEnd(const std::vector<QByteArray>& arguments)
{
    // The pointers lead into the caller's byte arrays, which must stay unchanged until posix_spawn
    // returns.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    SkyvaneSend finished;
    QElapsedTimer timer;
    timer.start();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Nothing was started, so there is no child to wait for, and the result keeps ok false and
    // zero figures.
    if (spawned != 0)
        return finished;
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    finished.seconds = double(timer.nsecsElapsed()) / 1e9;
    // A child ended by a signal has no exit status and counts as failed.
    finished.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // Linux gives ru_maxrss in KiB: 2048 becomes 2097152 bytes.
    finished.peakBytes = qint64(usage.ru_maxrss) * 1024;
    finished.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return finished;
}

QString prepareCommandFolder(const QTemporaryDir& dir, quint16 port)
{
    QString program = dir.filePath(QStringLiteral("skyvane"));
    QFile::copy(QStringLiteral(SKYVANE), program);
    QFile ini(dir.filePath(QStringLiteral("skyvane-mailer.ini")));
    ini.open(QIODevice::WriteOnly);
    ini.write("[Data]\r\nMailServer=127.0.0.1\r\nSmtpPort=" + QByteArray::number(port)
              + "\r\nFrom=sender@bench.test\r\nSignOn=bench.test\r\n");
    return program;
}

SkyvaneSend runSkyvaneSend(int count, quint16 port, const QByteArray& messageFile, const QStringList& options,
                           bool resumed, bool withColumns)
{
    QTemporaryDir dir;
    const QString program = prepareCommandFolder(dir, port);
    QFile list(dir.filePath(withColumns ? QStringLiteral("list.csv") : QStringLiteral("list.ema")));
    list.open(QIODevice::WriteOnly);
    if (withColumns)
        list.write("email,name,city,id\r\n");
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        list.write(withColumns ? "r" + n + "@bench.test,Reader " + n + ",Lyon," + n + "\r\n"
                               : "r" + n + "@bench.test\r\n");
    }
    list.close();
    QFile message(dir.filePath(QStringLiteral("message.ems")));
    message.open(QIODevice::WriteOnly);
    message.write(messageFile);
    message.close();

    std::vector<QByteArray> arguments = {QFile::encodeName(program), "send", QFile::encodeName(list.fileName()),
                                         QFile::encodeName(message.fileName())};
    for (const QString& option : options)
        arguments.push_back(option.toLocal8Bit());
    SkyvaneSend finished = runToEnd(arguments);
    // A failed first run is returned as it is, since resending makes sense only after a complete
    // one.
    if (resumed && finished.ok) {
        arguments.emplace_back("--resend");
        finished = runToEnd(arguments);
    }
    return finished;
}

double median(std::vector<double> values)
{
    // Sorts its own copy; values must not be empty. {3, 1, 2} gives 2, and {4, 1, 3, 2} gives (2 +
    // 3) / 2 = 2.5.
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
