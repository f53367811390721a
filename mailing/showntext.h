#pragma once

#include <QString>
#include <algorithm>

// An address, or a server's reason, as the display and the log show it. The
// client refuses an address that holds CR, LF or NUL; written as \r, \n
// and \0 such a text cannot break the log into lines of its own making.
inline QString shown(QString address)
{
    if (std::none_of(address.cbegin(), address.cend(),
                     [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QChar(0); }))
        return address;
    return address.replace(QLatin1Char('\r'), QLatin1String("\\r"))
        .replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QChar(0), QLatin1String("\\0"));
}
