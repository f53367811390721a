/*
 * Turns a socket error number into readable text. description picks the wording, and replyText
 * puts it in a line that starts with a three-digit code, as an SMTP reply does.
 */
#include "socketerrors.h"

namespace socketerror {

QString description(int error)
{
    switch (error) {
    case Interrupted: return QStringLiteral("Interrupted system call");
    case PermissionDenied: return QStringLiteral("Permission denied");
    case InvalidArgument: return QStringLiteral("Invalid argument");
    case AddressFamily: return QStringLiteral("Address family not supported by protocol family");
    case AddressInUse: return QStringLiteral("Address already in use");
    case AddressNotAvailable: return QStringLiteral("Address not available");
    case NetworkUnreachable: return QStringLiteral("Network is unreachable");
    case ConnectionAborted: return QStringLiteral("Software caused connection abort");
    case ConnectionReset: return QStringLiteral("Connection reset by peer");
    case NoBufferSpace: return QStringLiteral("No buffer space available");
    case TimedOut: return QStringLiteral("Connection timed out");
    case ConnectionRefused: return QStringLiteral("Connection refused");
    case HostUnreachable: return QStringLiteral("No route to host");
    case HostNotFound: return QStringLiteral("Host not found");
    case TryAgain: return QStringLiteral("Non-authoritative host not found");
    case NoData: return QStringLiteral("Valid name, no data record of requested type");
    // Zero and numbers without a case end up here, so the result is never empty.
    default: return QStringLiteral("Not a WinSock error");
    }
}

QString replyText(int error)
{
    // The first arg fills %1 and the second %2, so 10061 gives "500 Connection refused (Winsock
    // error #10061)". Keep place markers such as %1 out of the descriptions, or the second arg
    // would fill them.
    return QStringLiteral("500 %1 (Winsock error #%2)").arg(description(error)).arg(error);
}

} // namespace socketerror
