// `skyvane send`: the window's send run from a terminal, a timer or a
// script. The run itself is mailing/'s SendRun; this file gathers what it
// needs from the files and the options and turns its ending into an exit code.
#include "cli/sendcommand.h"

#include "cli/consoleprompts.h"
#include "cli/consolesendrun.h"
#include "cli/dryrunfolder.h"
#include "cli/passwordfile.h"
#include "cli/progressreport.h"
#include "lists/listfile.h"
#include "mailing/activitylog.h"
#include "mailing/mailersettings.h"
#include "mailing/messagefile.h"
#include "mailing/messageformat.h"
#include "oauth/oauthtokens.h"
#include "platform/application.h"
#include "platform/error.h"
#include "platform/fileio.h"
#include "platform/inifile.h"
#include "platform/keyring.h"
#include "platform/signalwatch.h"
#include "platform/textcodec.h"
#include "transport/syncsmtpcli.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <memory>
#include <unistd.h>

namespace {

// A message file holds a subject and a body a person wrote.
constexpr qsizetype kMaxMessageFile = qsizetype(64) << 20;

const QString kOAuthCaption = QStringLiteral("OAuth 2.0");

std::optional<TSmtpSecurity> securityNamed(const QString& name)
{
    if (name.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return smtpSecurityNone;
    if (name.compare(QLatin1String("starttls"), Qt::CaseInsensitive) == 0)
        return smtpStartTls;
    if (name.compare(QLatin1String("tls"), Qt::CaseInsensitive) == 0)
        return smtpTls;
    return std::nullopt;
}

struct Refusal {
    QString text;
};

MailerSettings readSettings(const SendOptions& options)
{
    const QString path = options.settingsFile.isEmpty() ? windowFile(QStringLiteral("ini")) : options.settingsFile;
    if (!options.settingsFile.isEmpty() && !QFileInfo(path).isFile())
        throw Refusal{QStringLiteral("Cannot read the settings file %1").arg(path)};
    MailerSettings defaults;
    const SendLimits limits;
    defaults.messagesPerMinute = limits.perMinute;
    defaults.messagesPerDay = limits.perDay;
    defaults.retries = limits.attempts;
    MailerSettings s = MailerSettings::read(IniFile(path), defaults);
    if (!options.server.isEmpty())
        s.mailServer = options.server;
    if (!options.port.isEmpty())
        s.smtpPort = options.port;
    if (!options.from.isEmpty())
        s.from = options.from;
    if (!options.format.isEmpty()) {
        MessageFormat format;
        if (!messageformat::fromName(options.format, format))
            throw Refusal{QStringLiteral("--format takes plain or markdown, not %1").arg(options.format)};
        s.messageFormat = messageformat::name(format);
    }
    if (!options.security.isEmpty()) {
        if (!securityNamed(options.security))
            throw Refusal{QStringLiteral("--security takes none, starttls or tls, not %1").arg(options.security)};
        s.security = options.security;
    }
    return s;
}

TAddressList readList(const QString& path)
{
    TAddressList list;
    try {
        if (const QString note = lists::readListFile(path, list); !note.isEmpty())
            ConsolePrompts::tell(note);
    } catch (const std::exception& e) {
        throw Refusal{QString::fromUtf8(e.what())};
    }
    return list;
}

ConsoleSendRun::Message readMessage(const QString& path, const MailerSettings& s)
{
    QByteArray bytes;
    try {
        bytes = fileio::readFile(path, kMaxMessageFile);
    } catch (const std::exception& e) {
        throw Refusal{QString::fromUtf8(e.what())};
    }
    if (const qsizetype line = lineOfFirstNul(bytes))
        throw Refusal{QStringLiteral("Line %1 of %2 holds a NUL character").arg(line).arg(path)};
    const MessageText text = parseMessageFile(textcodec::decodeText(bytes).text);
    MessageFormat format = MessageFormat::PlainText; // also for a setting it does not know
    messageformat::fromName(s.messageFormat, format);
    return {s.from, s.signOn, text.subject, fileio::splitLines(text.body), {}, format};
}

// No keyring call is tried without a session bus to reach one on: it
// could only fail, or wait.
bool keyringReachable()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS");
}

ConsoleSendRun::Server serverOf(const MailerSettings& s, const SendOptions& options, OAuthTokens& tokens)
{
    ConsoleSendRun::Server server;
    server.host = s.mailServer;
    server.port = s.smtpPort;
    server.security = securityNamed(s.security).value_or(smtpSecurityNone);
    server.user = s.authUser;
    if (server.user.isEmpty())
        return server;
    if (s.authentication == kOAuthCaption) {
        if (!keyringReachable())
            throw Refusal{QStringLiteral("OAuth 2.0 needs the keyring, which is reached over a session bus, "
                                         "and there is none here (DBUS_SESSION_BUS_ADDRESS)")};
        server.tokens = &tokens;
        server.account.provider = providerNamed(s.oauthProvider);
        server.account.clientId = s.oauthClientId.trimmed();
        if (server.account.provider == OAuthProvider::Google)
            server.account.clientSecret = s.oauthClientSecret.trimmed();
        server.account.tenant = s.oauthTenant.trimmed();
        server.account.authorizationUrl = s.oauthAuthorizationUrl;
        server.account.tokenUrl = s.oauthTokenUrl;
        server.account.scopes = s.oauthScopes;
        return server;
    }
    if (!options.passwordFile.isEmpty()) {
        const PasswordFile file = readPasswordFile(options.passwordFile);
        if (!file.refusal.isEmpty())
            throw Refusal{file.refusal};
        server.password = file.password;
    } else if (keyringReachable()) {
        server.password = Passwords(Application::secrets()).password(server.host, server.user);
        if (server.password.isEmpty())
            throw Refusal{QStringLiteral("No password for %1 at %2 in the keyring: keep it there with the "
                                         "window's SetUp, or give --password-file FILE")
                              .arg(server.user, server.host)};
    } else {
        throw Refusal{QStringLiteral("No keyring here (no session bus): give the password of %1 with "
                                     "--password-file FILE")
                          .arg(server.user)};
    }
    return server;
}

SendLimits limitsOf(const MailerSettings& s)
{
    SendLimits limits;
    limits.perMinute = s.messagesPerMinute;
    limits.perDay = s.messagesPerDay;
    limits.attempts = s.retries;
    return limits;
}

int exitCodeOf(const SendRun::Ending& ending, const ConsolePrompts& prompts, bool signalled)
{
    if (signalled && !ending.listDone)
        return kStopped;
    if (prompts.unanswered() || !ending.sessionOpened)
        return prompts.allAlreadyReceived() ? kAllSent : kNothingSent;
    if (ending.dailyLimit)
        return kDailyLimit;
    if (ending.failed > 0 || !ending.listDone)
        return kSomeFailed;
    return kAllSent;
}

} // namespace

QString windowFile(const QString& ext)
{
    return Application::dataFolder() + QStringLiteral("/skyvane-mailer.") + ext;
}

int runSend(const SendOptions& options)
{
    const bool terminal = ::isatty(STDERR_FILENO) && ::isatty(STDIN_FILENO);
    QNetworkAccessManager network;
    OAuthTokens tokens(Application::secrets(), network);
    TAddressList list;
    MailerSettings settings;
    ConsoleSendRun::Message message;
    ConsoleSendRun::Server server;
    std::optional<DryRunFolder> dryRun;
    try {
        settings = readSettings(options);
        list = readList(options.listFile);
        message = readMessage(options.messageFile, settings);
        message.attachments = options.attachments;
        if (options.dryRunFolder.isEmpty()) {
            server = serverOf(settings, options, tokens);
        } else {
            // The dry run's server is in memory: no encryption, no sign-in.
            dryRun.emplace(options.dryRunFolder);
            if (const QString refusal = dryRun->prepare(); !refusal.isEmpty())
                throw Refusal{refusal};
            server.host = settings.mailServer;
            server.port = settings.smtpPort;
        }
    } catch (const Refusal& refusal) {
        ConsolePrompts::tell(refusal.text + QStringLiteral("; nothing sent"));
        return kNothingSent;
    }

    const ProgressReport::Style style = options.json ? ProgressReport::Style::Json
        : ::isatty(STDERR_FILENO)                    ? ProgressReport::Style::TerminalLine
                                                     : ProgressReport::Style::Lines;
    ProgressReport progress(style, list.count());
    ConsoleSendRun window(list, QFileInfo(options.listFile).absoluteFilePath(), std::move(message), server,
                          limitsOf(settings), {settings.listUnsubscribe, settings.unsubscribeUrl}, progress);
    std::unique_ptr<ClientSocket> socket;
    if (dryRun)
        socket = std::make_unique<CaptureSocket>([&](const CaptureSocket::Message& m) { dryRun->write(m); });
    TSyncSmtpCli client(nullptr, std::move(socket));
    ActivityLog log([&](const QString& line) { progress.note(line); });
    log.setFileName(windowFile(QStringLiteral("log")));
    SendRun run(window, client, log);
    run.setLogKeptOpen(true);
    if (dryRun) {
        run.setRehearsal(true);
        log.write(QStringLiteral("Dry run into %1: nothing is sent").arg(options.dryRunFolder));
    }

    ConsolePrompts prompts({options.skipDelivered, options.skipUnknown, options.skipEmptyFields}, terminal,
                           [&] { run.stopForClose(); });
    Application::setPrompts(&prompts);
    bool signalled = false;
    // The first signal lets the transaction in flight end, with the journal
    // and the report; a second ends the program at once.
    const SignalWatch watch(SignalWatch::kEndRequests, [&](int) {
        signalled = true;
        run.stopForClose();
    });
    run.sendEmails();
    Application::setPrompts(nullptr);

    int code = window.signInNeeded() ? kNothingSent : exitCodeOf(run.lastRun(), prompts, signalled);
    if (code == kAllSent && dryRun && !dryRun->allWritten())
        code = kSomeFailed;
    progress.finish(code);
    return code;
}
