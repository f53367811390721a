/*
 * Keeps the one reporter of the process in a function-local static, built empty on first use, so a
 * call during static initialisation also works.
 */
#include "eventerrors.h"

#include <QtGlobal>

namespace smtp {

namespace {

EventErrorReporter& installed()
{
    static EventErrorReporter reporter;
    return reporter;
}

} // namespace

void setEventErrorReporter(EventErrorReporter reporter)
{
    installed() = std::move(reporter);
}

void reportEventError(const std::exception& error)
{
    if (installed())
        installed()(error);
    else
        qWarning("SMTP client: %s", error.what());
}

} // namespace smtp
