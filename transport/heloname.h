#pragma once

#include <QString>

// The name a client gives in EHLO and HELO (RFC 5321 4.1.1.1, 4.1.3):
// a fully qualified domain name or an address literal.
namespace heloname {

// A dotted name of letters, digits and hyphens (RFC 1123 2.1): labels of 1
// to 63 characters that neither start nor end with a hyphen, at least two
// of them, the last not all digits; at most 253 characters.
bool isDomain(const QString& name);

// "[a.b.c.d]" or "[IPv6:…]" with a valid address inside.
bool isAddressLiteral(const QString& name);

// The address literal of an address given as text; empty when it is none.
QString addressLiteral(const QString& address);

// signOn (in IDNA A-labels when it is a Unicode domain) when it is a
// domain or an address literal; else hostName when it is a domain; else
// the literal of localAddress.
QString choose(const QString& signOn, const QString& hostName, const QString& localAddress);

} // namespace heloname
