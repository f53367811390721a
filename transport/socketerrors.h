#pragma once

#include <QString>

// The error numbers the socket layer reports, numbered as the classic socket
// library numbers them, so that texts such as "Connection refused (Winsock
// error #10061)" read the way users and logs know them.
namespace socketerror {

constexpr int Interrupted = 10004; // cancelled; or the connection closed under a request
constexpr int PermissionDenied = 10013;
constexpr int InvalidArgument = 10022; // e.g. a port that names no known service
constexpr int AddressFamily = 10047;   // an address the system cannot connect to
constexpr int AddressInUse = 10048;
constexpr int AddressNotAvailable = 10049;
constexpr int NetworkUnreachable = 10051;
constexpr int ConnectionAborted = 10053; // any other failure of the connection
constexpr int ConnectionReset = 10054;
constexpr int NoBufferSpace = 10055;
constexpr int TimedOut = 10060;
constexpr int ConnectionRefused = 10061;
constexpr int HostUnreachable = 10065;
constexpr int HostNotFound = 11001;
constexpr int TryAgain = 11002; // the name could not be looked up now
constexpr int NoData = 11004;   // the name exists but has no address

// The usual text for an error number; "Not a WinSock error" for others.
QString description(int error);
// The reply a failed socket leaves the client: "500 <description> (Winsock
// error #<number>)".
QString replyText(int error);

} // namespace socketerror
