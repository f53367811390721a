/*
 * Checks which address is taken from a host lookup's answer, first with answers built by hand,
 * which need no network, and then with real lookups.
 */
#include "app/localip.h"

#include <QHostAddress>
#include <QHostInfo>
#include <gtest/gtest.h>

TEST(LocalIPAddress, TheLastIPv4AddressOfTheAnswerWins)
{
    struct Case {
        QStringList addresses;
        QHostInfo::HostInfoError error;
        QString expected;
    };
    const Case cases[] = {
        {{"10.0.0.1", "192.168.1.7"}, QHostInfo::NoError, "192.168.1.7"},
        {{"10.0.0.1", "fe80::1", "::1"}, QHostInfo::NoError, "10.0.0.1"},
        {{"::1"}, QHostInfo::NoError, ""},
        {{}, QHostInfo::NoError, ""},
        {{"10.0.0.1"}, QHostInfo::HostNotFound, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.addresses.join(' ').toStdString());
        QHostInfo info;
        QList<QHostAddress> addresses;
        for (const QString& a : c.addresses)
            addresses.append(QHostAddress(a));
        info.setAddresses(addresses);
        // The last case has both an address and an error, and the error wins: the result is empty.
        info.setError(c.error);
        EXPECT_EQ(lastIPv4Address(info), c.expected);
    }
}

TEST(LocalIPAddress, ResolvesARealName)
{
    EXPECT_EQ(lastIPv4Address(QHostInfo::fromName("localhost")), "127.0.0.1");
    const QString own = GetLocalIPAddress();
    // The machine's own address is not known beforehand, so only its form is checked.
    EXPECT_TRUE(own.isEmpty() || QHostAddress(own).protocol() == QAbstractSocket::IPv4Protocol) << own.toStdString();
}
