#pragma once

#include <QString>
#include <stdexcept>

// An attachment file that cannot be opened or read while its message is
// being sent ("Cannot open file <name>", "Stream read error").
class AttachmentException : public std::runtime_error {
public:
    explicit AttachmentException(const QString& text) : std::runtime_error(text.toStdString()) {}
};
