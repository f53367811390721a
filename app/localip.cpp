/*
 * Looks up this computer's own host name, waiting for the answer, and picks an IPv4 address from
 * it.
 */
#include "app/localip.h"

#include <QHostAddress>
#include <QHostInfo>

QString lastIPv4Address(const QHostInfo& info)
{
    QString result;
    if (info.error() != QHostInfo::NoError)
        return result;
    // Each match overwrites the one before, so the last wins.
    for (const QHostAddress& address : info.addresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            result = address.toString();
    return result;
}

QString GetLocalIPAddress()
{
    return lastIPv4Address(QHostInfo::fromName(QHostInfo::localHostName()));
}
