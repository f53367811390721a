/*
 * Starts a Python SMTP server with the security, login and refusal behaviour a test asks for, and
 * reads back what it stored. The constructor turns the options into arguments, passes the login
 * through the environment and blocks until the server prints its port, throwing if none comes.
 * Messages, envelopes and the transcript are files in the object's own folder, read afresh on each
 * call without waiting. Certificates and password are made once per test process and shared by its
 * servers.
 */
#include "tlsservers.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <stdexcept>

namespace testsupport {

namespace {

const QString supportDir = QStringLiteral(SKYVANE_SOURCE_DIR "/tests/support/");

[[noreturn]] void fail(const QString& what, QProcess& process)
{
    // Thrown from the constructor, this skips ~TlsSmtpd(); the members already built are still
    // destroyed.
    throw std::runtime_error(
        (what + QLatin1String(": ") + QString::fromLocal8Bit(process.readAllStandardError())).toStdString());
}

} // namespace

const TestCertificates& testCertificates()
{
    // Declared before the certificates so that it is destroyed after them: the paths they hold
    // point into this folder. Both live until the process ends.
    static QTemporaryDir dir;
    // Runs the script on the first call only. If it throws, the static stays unset and the next
    // call tries again.
    static const TestCertificates certificates = [] {
        QProcess make;
        make.start(QStringLiteral("/bin/sh"), {supportDir + QLatin1String("make_test_certs.sh"), dir.path()});
        if (!make.waitForFinished(30000) || make.exitCode() != 0)
            fail(QStringLiteral("make_test_certs.sh failed"), make);
        const QDir d(dir.path());
        // The values are matched by position, so their order has to follow the fields of
        // TestCertificates.
        return TestCertificates{d.filePath("ca.pem"), d.filePath("server.pem"), d.filePath("server.key"),
                                d.filePath("other.pem"), d.filePath("other.key")};
    }();
    return certificates;
}

QString testUser()
{
    return QStringLiteral("skyvane-tester");
}

QString testPassword()
{
    // Drawn once, so server and client agree throughout the run. The number is padded to 16 hex
    // digits: 255 would give "Pw-00000000000000ff".
    static const QString password = QStringLiteral("Pw-%1").arg(QRandomGenerator::global()->generate64(), 16, 16,
                                                                QLatin1Char('0'));
    return password;
}

TlsSmtpd::TlsSmtpd(const Options& options)
{
    // Indexed by the enumerator's value, so the order here has to follow that of Security.
    static const char* const security[] = {"none", "starttls", "tls"};
    QStringList args{supportDir + QLatin1String("tls_smtpd.py"),
                     QStringLiteral("--security"),
                     QLatin1String(security[int(options.security)]),
                     QStringLiteral("--mechanisms"),
                     options.mechanisms,
                     QStringLiteral("--store"),
                     m_dir.path(),
                     QStringLiteral("--transcript"),
                     m_dir.filePath("transcript.log")};
    // A server without TLS needs no certificate, so the script that makes them is not run for it.
    // Certificate and key are picked by the same flag because they work only as a pair.
    if (options.security != Security::None) {
        const TestCertificates& certs = testCertificates();
        args << QStringLiteral("--cert") << (options.otherHostCertificate ? certs.otherCert : certs.serverCert)
             << QStringLiteral("--key") << (options.otherHostCertificate ? certs.otherKey : certs.serverKey);
    }
    if (options.requireStartTls)
        args << QStringLiteral("--require-starttls");
    if (options.authRequired)
        args << QStringLiteral("--auth-required");
    if (!options.eightBitMime)
        args << QStringLiteral("--no-8bitmime");
    if (options.smtpUtf8)
        args << QStringLiteral("--smtputf8");
    // An empty option adds no argument, which leaves the choice to the script.
    if (!options.tokenFile.isEmpty())
        args << QStringLiteral("--token-file") << options.tokenFile;
    if (!options.challengeStatus.isEmpty())
        args << QStringLiteral("--challenge-status") << options.challengeStatus;
    if (!options.authRefusal.isEmpty())
        args << QStringLiteral("--auth-refusal") << options.authRefusal;

    // The login is added to a copy of the environment, so it stays out of the argument list and of
    // the test's own environment.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SKYVANE_TEST_USER"), testUser());
    env.insert(QStringLiteral("SKYVANE_TEST_PASSWORD"), testPassword());
    m_process.setProcessEnvironment(env);
    // Debian's aiosmtpd is importable by Debian's own interpreter only.
    m_process.start(QStringLiteral("/usr/bin/python3"), args);

    QByteArray line;
    const QDeadlineTimer deadline(20000);
    // Output may come in pieces, "40" and then "213\n", so it is gathered up to the line end. The
    // loop also ends after 20 seconds or as soon as the process has stopped, which keeps a crash
    // at startup from costing the full wait.
    while (!line.contains('\n') && !deadline.hasExpired() && m_process.state() != QProcess::NotRunning) {
        m_process.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())));
        line += m_process.readAllStandardOutput();
    }
    bool ok = false;
    // "40213\n" gives 40213; an empty or unreadable line clears ok and ends in the exception.
    m_port = quint16(line.trimmed().toUInt(&ok));
    if (!ok || m_port == 0)
        fail(QStringLiteral("tls_smtpd.py did not start"), m_process);
}

TlsSmtpd::~TlsSmtpd()
{
    // Runs before the members are destroyed, so the server is stopped before its folder is
    // removed.
    m_process.kill();
    m_process.waitForFinished(5000);
}

QList<QByteArray> TlsSmtpd::messages() const
{
    QList<QByteArray> result;
    const QDir dir(m_dir.path());
    // Sorted by file name, as in envelopes(), so the two lists line up where the names do.
    for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            result.append(f.readAll());
    }
    return result;
}

QList<TlsSmtpd::Envelope> TlsSmtpd::envelopes() const
{
    QList<Envelope> result;
    const QDir dir(m_dir.path());
    for (const QString& name : dir.entryList({QStringLiteral("*.env")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The first line is split from the rest: "a\nb\nc" gives "a" and the list "b", "c". An
        // empty file gives an empty first value.
        const QList<QByteArray> lines = f.readAll().split('\n');
        result.append({lines.value(0), lines.mid(1)});
    }
    return result;
}

QString TlsSmtpd::transcript() const
{
    QFile f(m_dir.filePath("transcript.log"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace testsupport
