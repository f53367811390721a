#pragma once

#include <QString>
#include <stdexcept>

// An error that ends a command and reaches the program-wide error report.
// The text is what the user reads (without the full stop the report adds).
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// "Cannot open file %s" and its kin: the %s becomes the file name.
inline QString withFileName(const char* pattern, const QString& fileName)
{
    return QString::fromLatin1(pattern).replace(QLatin1String("%s"), fileName);
}
