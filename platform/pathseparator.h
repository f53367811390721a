#pragma once

#include <QString>
#include <algorithm>

// Where a path is cut into its folder and its name: at its last "/", and on
// Windows also at its last "\" or ":". -1 when it has none.
inline qsizetype lastPathSeparator(const QString& path)
{
#ifdef Q_OS_WIN
    return std::max(
        {path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char(':'))});
#else
    return path.lastIndexOf(QLatin1Char('/'));
#endif
}
