#pragma once

#include <QString>
#include <stdexcept>

// A call the SMTP client refuses ("SMTP component not ready" and the like).
// Nothing was sent and the client's state did not change.
class SmtpException : public std::runtime_error {
public:
    explicit SmtpException(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};
