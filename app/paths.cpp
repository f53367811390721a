#include "paths.h"

#include "platform/pathseparator.h"

#include <QFile>

namespace paths {

QString folderPart(const QString& path)
{
    const qsizetype cut = lastPathSeparator(path);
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

QByteArray toStored(const QString& path)
{
    return QFile::encodeName(path);
}

QString fromStored(const QByteArray& stored)
{
    return QFile::decodeName(stored);
}

} // namespace paths
