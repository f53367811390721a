#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

class QTcpSocket;

namespace testsupport {

// Certificates of the tests' own authority, made with openssl once per test
// process by make_test_certs.sh.
struct TestCertificates {
    QString caFile;                  // the authority: the client's "CaFile"
    QString serverCert, serverKey;   // for 127.0.0.1 and localhost
    QString otherCert, otherKey;     // for mail.other.invalid only
};
const TestCertificates& testCertificates();

// The account the TLS servers accept. The password is made afresh for every
// test process, so that a search for it cannot match anything by chance.
QString testUser();
QString testPassword();

// A real SMTP server (python3-aiosmtpd through tls_smtpd.py) on a free
// loopback port, for the life of the object.
class TlsSmtpd {
public:
    enum class Security { None, StartTls, Tls };
    struct Options {
        Security security = Security::StartTls;
        bool otherHostCertificate = false; // present the certificate for another host
        bool requireStartTls = true;       // refuse mail commands before STARTTLS
        QString mechanisms = QStringLiteral("PLAIN,LOGIN"); // AUTH offered; empty for none
        bool authRequired = true;          // refuse MAIL FROM before AUTH
    };

    explicit TlsSmtpd(const Options& options);
    ~TlsSmtpd();
    TlsSmtpd(const TlsSmtpd&) = delete;
    TlsSmtpd& operator=(const TlsSmtpd&) = delete;

    quint16 port() const { return m_port; }
    QString portText() const { return QString::number(m_port); }
    // The exact bytes of every message received, in order of arrival.
    QList<QByteArray> messages() const;
    // Every line the server read and wrote, as its log shows them.
    QString transcript() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    quint16 m_port = 0;
};

// A loopback SMTP server that answers from a script, for what a real server
// does not do: hold back STARTTLS in its EHLO reply while the client insists,
// or drop the connection in the middle of the TLS handshake.
class ScriptedSmtpServer : public QObject {
public:
    struct Script {
        QByteArray greeting;                    // sent on connect; empty sends nothing
        QHash<QByteArray, QByteArray> replies;  // by command verb; lines joined by "\r\n"
        // As soon as the client's first TLS record arrives, answer with the
        // start of a record and close the connection.
        bool dropInHandshake = false;
    };

    explicit ScriptedSmtpServer(Script script);
    quint16 port() const { return m_server.serverPort(); }
    QString portText() const { return QString::number(port()); }
    // Everything the clients sent, in order.
    QByteArray received() const { return m_received; }

private:
    void accept();
    void read(QTcpSocket* socket, QByteArray& pending);

    Script m_script;
    QTcpServer m_server;
    QByteArray m_received;
};

} // namespace testsupport
