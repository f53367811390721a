/*
 * Examines path strings by their characters alone, without consulting the disk.
 */
#include "paths.h"

#include "platform/pathseparator.h"

namespace paths {

QString folderPart(const QString& path)
{
    const qsizetype cut = lastPathSeparator(path);
    // Keeps the separator: "/a/b" gives "/a/".
    return cut < 0 ? QString() : path.left(cut + 1);
}

bool isFullPath(const QString& path)
{
#ifdef Q_OS_WIN
    return path.contains(QLatin1String(":\\"));
#else
    return path.startsWith(QLatin1Char('/'));
#endif
}

} // namespace paths
