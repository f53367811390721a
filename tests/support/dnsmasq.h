#pragma once

#include <QHostAddress>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace testsupport {

// A real DNS server for the tests: Debian's dnsmasq, answering only from the
// records it is given (names under .test and .com), for the life of the object. Qt's DNS lookup asks a
// nameserver at port 53 only, so it listens there, on a loopback address of
// its own (127.a.b.c, different for each process). Where that cannot be had
// (no dnsmasq, no right to bind port 53), ok() is false and reason() says why.
class Dnsmasq {
public:
    struct Records {
        QStringList txt; // "name,text"
        QStringList mx;  // "name,exchange,preference"
    };
    explicit Dnsmasq(const Records& records);
    ~Dnsmasq();
    Dnsmasq(const Dnsmasq&) = delete;
    Dnsmasq& operator=(const Dnsmasq&) = delete;

    bool ok() const { return m_reason.isEmpty(); }
    QString reason() const { return m_reason; }
    QHostAddress address() const { return m_address; }

private:
    QProcess m_process;
    QHostAddress m_address;
    QString m_reason;
};

} // namespace testsupport
