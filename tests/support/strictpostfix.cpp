/*
 * Runs a private Postfix out of a temporary folder and reports what it did with mail. The
 * constructor makes the folders, writes main.cf and the recipient table once, then writes
 * master.cf and starts the daemons on one port after another until a server greets with the
 * expected host name. Only then is m_port set, which is what running() goes by. Results are read
 * back from disk by polling: messages from the Maildir, verdicts from the log. The destructor
 * shuts the instance down through its process group.
 */
#include "strictpostfix.h"

#include "testsupport.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace testsupport {

namespace {

const QString kPostfix = QStringLiteral("/usr/sbin/postfix");
// Goes into main.cf as myhostname and has to come back in the greeting, which is how the
// constructor tells its own server from another program on the port.
const QString kHostName = QStringLiteral("mx.strict.invalid");
constexpr int kStartAttempts = 3; // a port found free may be taken before Postfix binds it

// The daemons of an instance that takes mail by SMTP and delivers it with
// virtual(8); none of them runs chrooted.
QByteArray masterCf(quint16 port)
{
    // The virtual service has "n" in the unprivileged column because it needs root to switch to
    // the mailbox owner's uid. The postlog service is what writes the maillog_file set in
    // mainCf(); without it log() would have nothing to read.
    return "127.0.0.1:" + QByteArray::number(port)
        + " inet n - n - - smtpd\n"
          "pickup    unix n - n 60 1 pickup\n"
          "cleanup   unix n - n -  0 cleanup\n"
          "qmgr      unix n - n 300 1 qmgr\n"
          "rewrite   unix - - n -  - trivial-rewrite\n"
          "bounce    unix - - n -  0 bounce\n"
          "defer     unix - - n -  0 bounce\n"
          "trace     unix - - n -  0 bounce\n"
          "verify    unix - - n -  1 verify\n"
          "flush     unix n - n 1000? 0 flush\n"
          "proxymap  unix - - n -  - proxymap\n"
          "showq     unix n - n -  - showq\n"
          "error     unix - - n -  - error\n"
          "retry     unix - - n -  - error\n"
          "virtual   unix - n n -  - virtual\n"
          "anvil     unix - - n -  1 anvil\n"
          "scache    unix - - n -  1 scache\n"
          "postlog   unix-dgram n - n - 1 postlogd\n";
}

QByteArray mainCf(const QString& dir, const passwd& nobody, const StrictPostfix::Options& options)
{
    // The paths below have to agree with the rest of the class: virtual_mailbox_base plus
    // "Maildir/" is what maildir() returns, and maillog is what log() opens. The slash after
    // Maildir selects one file per message. Postfix refuses a maillog_file outside
    // maillog_file_prefixes, so the instance's folder is listed there. Without chosen answers the
    // recipient table is still written, but no parameter refers to it.
    const QByteArray d = dir.toUtf8();
    const QByteArray uid = QByteArray::number(nobody.pw_uid), gid = QByteArray::number(nobody.pw_gid);
    return "compatibility_level = 3.6\n"
           "queue_directory = "
        + d
        + "/queue\n"
          "data_directory = "
        + d
        + "/data\n"
          "maillog_file = "
        + d
        + "/maillog\n"
          "maillog_file_prefixes = "
        + d
        + "\n"
          "myhostname = "
        + kHostName.toLatin1()
        + "\n"
          "mydestination =\n"
          "inet_interfaces = 127.0.0.1\n"
          "inet_protocols = ipv4\n"
          "mynetworks = 127.0.0.1/32\n"
          "relay_domains =\n"
          "relayhost =\n"
          "default_transport = error:5.7.1 no delivery outside the test domains\n"
          "local_transport = error:5.1.1 no local delivery\n"
          "alias_maps =\n"
          "alias_database =\n"
          "smtp_dns_support_level = disabled\n"
          "smtpd_peername_lookup = no\n"
          // Every address of the test domains into the one Maildir, as nobody.
          "virtual_mailbox_domains = "
        + StrictPostfix::domains().join(QLatin1String(", ")).toLatin1()
        + "\n"
          "virtual_mailbox_maps = static:Maildir/\n"
          "virtual_mailbox_base = "
        + d
        + "/mail\n"
          "virtual_uid_maps = static:"
        + uid
        + "\n"
          "virtual_gid_maps = static:"
        + gid
        + "\n"
          // Deliver what the client sent: no header of Postfix's own added
          // or rewritten but the trace lines.
          "local_header_rewrite_clients =\n"
          "always_add_missing_headers = no\n"
          // The strict checks.
          "strict_7bit_headers = yes\n"
          "strict_8bitmime_body = yes\n"
          "strict_mime_encoding_domain = yes\n"
          "strict_rfc821_envelopes = yes\n"
          "smtpd_helo_required = yes\n"
          "smtpd_helo_restrictions = reject_invalid_helo_hostname, reject_non_fqdn_helo_hostname\n"
          "smtpd_sender_restrictions = reject_non_fqdn_sender\n"
          "smtpd_relay_restrictions = reject_non_fqdn_recipient, reject_unauth_destination\n"
          "smtpd_data_restrictions = reject_unauth_pipelining\n"
          "smtpd_forbid_unauth_pipelining = yes\n"
          "smtpd_forbid_bare_newline = yes\n"
          "message_reject_characters = \\0\n"
        + (options.recipientAnswers.isEmpty()
               ? QByteArray()
               : "smtpd_recipient_restrictions = check_recipient_access regexp:" + d + "/etc/recipient_access\n")
        + (options.pipelining ? QByteArray() : QByteArray("smtpd_discard_ehlo_keywords = pipelining\n"));
}

// The regexp table of the chosen answers to RCPT TO.
QByteArray recipientAccess(const StrictPostfix::Options& options)
{
    QByteArray table;
    for (const auto& [localPart, answer] : options.recipientAnswers)
        table += "/^" + QRegularExpression::escape(localPart).toUtf8() + "[0-9]*@/ " + answer + "\n";
    return table;
}

// Writes a configuration file dated a minute back: Postfix waits until a
// file it loads is older than the current second, against half-written edits.
bool writeSettled(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // The flush has to come before the date is set: bytes still buffered would be written on
    // closing and make the file new again.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.flush())
        return false;
    return file.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
}

// True while a process of the group still runs. Its members that have
// ended count no more, even before whoever adopted them reaps them.
bool processGroupRuns(pid_t group)
{
    // Entries of /proc that are no processes have no such stat file to open and are skipped, as is
    // a process that ended since the listing.
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/") + entry + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid pgrp ...": the name may hold anything.
        const QByteArray line = stat.readAll();
        // Cutting after the last parenthesis keeps the fields in place whatever the name holds:
        // "812 (a) b) S 1 800 ..." leaves "S 1 800 ...", so field 0 is the state, 1 the parent and
        // 2 the process group.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[2].toLong() == group && fields[0] != "Z" && fields[0] != "X")
            return true;
    }
    return false;
}

// The greeting of the server on the port, empty when none came.
QByteArray greetingOn(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    // Connecting alone proves little, since another program may hold the port; the caller needs
    // the text of the greeting.
    if (!socket.waitForConnected(5000) || !socket.waitForReadyRead(5000))
        return {};
    QByteArray greeting = socket.readLine();
    socket.write("QUIT\r\n");
    socket.waitForBytesWritten(1000);
    return greeting;
}

} // namespace

const QStringList& StrictPostfix::domains()
{
    static const QStringList list = {"example.com", "example.net", "example.org"};
    return list;
}

QString StrictPostfix::unavailableReason()
{
    // The checks return the first obstacle found and start nothing.
    if (!QFileInfo(kPostfix).isExecutable())
        return QStringLiteral("Postfix is not installed (") + kPostfix + QStringLiteral("); scripts/install adds it");
    if (!runningAsRoot())
        return QStringLiteral("starting a private Postfix takes root (its daemons switch to the postfix user)");
    if (!::getpwnam("postfix")) // NOLINT(concurrency-mt-unsafe): the test's own thread, nothing else looks users up
        return QStringLiteral("the user postfix is missing; the Postfix package makes it");
    // The instance's folder is made below the temporary folder, so one closed folder above it
    // shuts the daemons out, whatever rights the constructor gives its own.
    if (const QString closed = firstFolderClosedToOthers(QDir::tempPath()); !closed.isEmpty())
        return QStringLiteral("the postfix user cannot pass ") + closed
            + QStringLiteral(" on the way to the temporary folder (no search right for others)");
    return {};
}

// Reports trouble through m_failure rather than by throwing: each early return leaves m_port at 0,
// so running() is false and failure() has the reason.
StrictPostfix::StrictPostfix(const Options& options)
{
    if (!m_dir.isValid()) {
        m_failure = QStringLiteral("no temporary folder");
        return;
    }
    // The daemons run as postfix and nobody: they must reach their folders.
    QFile::setPermissions(m_dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                              | QFileDevice::ExeOther);
    // The result points into storage of the C library that a later lookup may overwrite, so it is
    // used up below before the daemons are started.
    const passwd* nobody = ::getpwnam("nobody"); // NOLINT(concurrency-mt-unsafe): as above
    // The mail folder is given to nobody because virtual(8) creates the Maildir and its files
    // under that uid, taken from virtual_uid_maps.
    QDir dir(m_dir.path());
    if (!nobody || !dir.mkpath(QStringLiteral("etc")) || !dir.mkpath(QStringLiteral("queue"))
        || !dir.mkpath(QStringLiteral("mail"))
        || ::chown(QFile::encodeName(dir.filePath(QStringLiteral("mail"))).constData(), nobody->pw_uid, nobody->pw_gid)
            != 0) {
        m_failure = QStringLiteral("could not make the instance's folders");
        return;
    }
    if (!writeSettled(dir.filePath(QStringLiteral("etc/main.cf")), mainCf(m_dir.path(), *nobody, options))
        || !writeSettled(dir.filePath(QStringLiteral("etc/recipient_access")), recipientAccess(options))) {
        m_failure = QStringLiteral("could not write main.cf");
        return;
    }
    // Each round takes a new port, as the last one may have been lost to another program between
    // freePort() and the bind. A started server with the wrong greeting is stopped before the next
    // round, since all rounds share one queue folder and its pid file.
    for (int attempt = 0; attempt < kStartAttempts && !running(); ++attempt) {
        const quint16 port = freePort();
        if (!start(port))
            continue;
        if (greetingOn(port).startsWith("220 " + kHostName.toLatin1()))
            m_port = port;
        else
            stop();
    }
    // A more exact reason, such as an unwritten master.cf, is kept; otherwise the log shows what
    // the daemons complained about.
    if (!running() && m_failure.isEmpty())
        m_failure = QStringLiteral("Postfix did not start: ") + log();
}

StrictPostfix::~StrictPostfix()
{
    stop();
}

bool StrictPostfix::start(quint16 port)
{
    // The port appears in master.cf alone, so a new attempt rewrites this file and leaves main.cf
    // as it is.
    if (!writeSettled(m_dir.filePath(QStringLiteral("etc/master.cf")), masterCf(port))) {
        m_failure = QStringLiteral("could not write master.cf");
        return false;
    }
    // "start" returns once the master daemon has bound its ports, or failed.
    return postfix(QStringLiteral("start"));
}

bool StrictPostfix::postfix(const QString& command) const
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The -c option points the command at this instance's etc folder; without it the command would
    // act on the system's Postfix.
    process.start(kPostfix, {QStringLiteral("-c"), m_dir.filePath(QStringLiteral("etc")), command});
    // This is false both when the command could not be started and when it ran longer than 30
    // seconds.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    // The exit code means something only after a normal exit, hence both tests.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void StrictPostfix::stop()
{
    // Without a pid file no master daemon got far enough to need stopping, so calling this after a
    // failed start does no harm.
    QFile pidFile(m_dir.filePath(QStringLiteral("queue/pid/master.pid")));
    if (!pidFile.open(QIODevice::ReadOnly))
        return;
    // The number may be padded with blanks, so "    812\n" is trimmed to 812; text that is no
    // number gives 0 and ends here. Checking the group as well avoids a stop command for an
    // instance that has already gone.
    const pid_t master = pid_t(pidFile.readAll().trimmed().toLong());
    if (master <= 0 || !processGroupRuns(master))
        return;
    postfix(QStringLiteral("stop"));
    // The master daemon leads a process group of its own, with every daemon
    // it started in it.
    const QDeadlineTimer deadline(10000);
    // Waiting for the group, not just for the master, keeps the folder in place while daemons are
    // still finishing. After ten seconds "abort" ends them the hard way.
    while (processGroupRuns(master) && !deadline.hasExpired())
        QThread::msleep(20);
    if (processGroupRuns(master))
        postfix(QStringLiteral("abort"));
}

QString StrictPostfix::maildir() const
{
    return m_dir.filePath(QStringLiteral("mail/Maildir"));
}

QList<QByteArray> StrictPostfix::waitForDelivered(int count, int timeoutMs) const
{
    const QDir delivered(maildir() + QStringLiteral("/new"));
    const QDeadlineTimer deadline(timeoutMs);
    QStringList names;
    for (;;) {
        // A Maildir writer completes a message in tmp/ before it appears in new/, so files listed
        // here are whole. The listing comes before the deadline test, so even a timeout of 0 gets
        // one look, and on expiry the result may hold fewer than count messages.
        names = delivered.entryList(QDir::Files);
        if (names.size() >= count || deadline.hasExpired())
            break;
        QThread::msleep(20);
    }
    QList<QByteArray> messages;
    for (const QString& name : names) {
        QFile file(delivered.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            messages.append(file.readAll());
    }
    return messages;
}

QString StrictPostfix::log() const
{
    QFile file(m_dir.filePath(QStringLiteral("maillog")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QHash<QString, QString> StrictPostfix::recipientVerdicts(qsizetype count, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    // The count is of distinct addresses, not of log lines: two messages to one recipient make one
    // entry. When time runs out, the verdicts found so far are returned.
    QHash<QString, QString> verdicts = verdictsLogged();
    while (verdicts.size() < count && !deadline.hasExpired()) {
        QThread::msleep(20);
        verdicts = verdictsLogged();
    }
    return verdicts;
}

QHash<QString, QString> StrictPostfix::verdictsLogged() const
{
    static const QRegularExpression refused(QStringLiteral(
        ": reject: RCPT from [^:]*: (\\d{3}) (\\d\\.\\d{1,3}\\.\\d{1,3}) .*; from=<[^>]*> to=<([^>]+)>"));
    static const QRegularExpression delivered(QStringLiteral(" to=<([^>]+)>, .*status=sent "));
    QHash<QString, QString> verdicts;
    // The log is read from top to bottom and each match overwrites the entry for its address, so
    // the latest event decides. A recipient refused with 450 and delivered on a second try ends as
    // "sent".
    for (const QString& line : log().split(QLatin1Char('\n'))) {
        if (const QRegularExpressionMatch m = refused.match(line); m.hasMatch())
            verdicts[m.captured(3)] = m.captured(1) + QLatin1Char(' ') + m.captured(2);
        else if (const QRegularExpressionMatch d = delivered.match(line); d.hasMatch())
            verdicts[d.captured(1)] = QStringLiteral("sent");
    }
    return verdicts;
}

} // namespace testsupport
