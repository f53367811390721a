#include "paths.h"

#include <QFile>

namespace paths {

QString folderPart(const QString& path)
{
#ifdef Q_OS_WIN
    const qsizetype cut = std::max({path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')),
                                    path.lastIndexOf(QLatin1Char(':'))});
#else
    const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
#endif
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
