#pragma once

#include "scriptedsmtpserver.h"

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// Certificates of the tests' own authority, made with openssl once per test
// process by make_test_certs.sh.
struct TestCertificates {
    QString caFile;                // the authority: the client's "CaFile"
    QString serverCert, serverKey; // for 127.0.0.1 and localhost
    QString otherCert, otherKey;   // for mail.other.invalid only
};
const TestCertificates& testCertificates();

// The account the TLS servers accept. The password is made afresh for every
// test process, so that a search for it cannot match anything by chance.
QString testUser();
QString testPassword();

// A real SMTP server (python3-aiosmtpd through tls_smtpd.py) on a free
// loopback port, for the life of the object. With Security::None and
// plainOptions() it is a plain server that takes mail from anyone.
class TlsSmtpd {
public:
    enum class Security { None, StartTls, Tls };
    struct Options {
        Security security = Security::StartTls;
        bool otherHostCertificate = false;                  // present the certificate for another host
        bool requireStartTls = true;                        // refuse mail commands before STARTTLS
        QString mechanisms = QStringLiteral("PLAIN,LOGIN"); // AUTH offered; empty for none
        bool authRequired = true;                           // refuse MAIL FROM before AUTH
        bool eightBitMime = true;                           // offer 8BITMIME
        bool smtpUtf8 = false;                              // offer SMTPUTF8
        // XOAUTH2 and OAUTHBEARER (in mechanisms) accept the test user with
        // a token listed in this file, one a line, read at each AUTH.
        QString tokenFile = {};
        QString challengeStatus = {}; // the error challenge's status; empty: as the mechanism's providers send it
        QString authRefusal = {};     // the reply to every AUTH, password or token, at once; empty: none
    };

    static Options plainOptions() { return {Security::None, false, false, QString(), false}; }

    explicit TlsSmtpd(const Options& options);
    ~TlsSmtpd();
    TlsSmtpd(const TlsSmtpd&) = delete;
    TlsSmtpd& operator=(const TlsSmtpd&) = delete;

    quint16 port() const { return m_port; }
    QString portText() const { return QString::number(m_port); }
    // The exact bytes of every message received, in order of arrival
    // (dot-stuffing undone, line ends as sent).
    QList<QByteArray> messages() const;
    // The envelope of every message received, in the same order.
    struct Envelope {
        QByteArray mailFrom;
        QList<QByteArray> rcptTo;
    };
    QList<Envelope> envelopes() const;
    // Every line the server read and wrote, as its log shows them.
    QString transcript() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

} // namespace testsupport
