#pragma once

#include <QString>

class QHostInfo;

// The dotted form of the last IPv4 address of a lookup's answer, or an empty
// string when the lookup failed or gave no IPv4 address.
QString lastIPv4Address(const QHostInfo& info);

// The last IPv4 address of this computer's own host name, or an empty string
// when the name cannot be resolved.
QString GetLocalIPAddress();
