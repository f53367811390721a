/*
 * Turns the argument list into one call of a command's run function and returns its exit status.
 * runCommandLine looks at the first word and hands the rest to sendCommand, listCommand or
 * reportCommand, each of which parses its own options, answers --help, checks the number of files
 * and only then calls runSend, runExtract, runUnsubscribe, runBounces or runReport. Mistakes in
 * the arguments end in usageError, before any of these run functions is called. The help texts are
 * fixed strings, not made from the parsers' options, so an option changed in a parser has to be
 * changed in its text as well.
 */
#include "cli/commandline.h"

#include "cli/listcommands.h"
#include "cli/sendcommand.h"
#include "lists/reportaddresses.h"

#include <QCommandLineParser>
#include <cstdio>

namespace {

const char kVersion[] = "skyvane (Skyvane Mailer) 1.01\n";

// The text starts right after the opening parenthesis, so no blank line comes first, and it ends
// with its own newline because fputs adds none.
const char kUsage[] = R"(Usage: skyvane COMMAND [OPTION]... ARGUMENT...
Send a message to every address of a list, one SMTP transaction each, as the
Skyvane Mailer window's "Send Emails" does, from a terminal, a timer or a script.

Commands:
  send LIST MESSAGE        send MESSAGE (.ems: first line the subject) to every
                           address of LIST (one address a line)
  extract MAILBOX          print the addresses of the SUBSCRIBE requests of an
                           MBX mailbox, or merge them into a list (--list FILE)
  unsubscribe MAILBOX      take the addresses of its UNSUBSCRIBE requests off
                           a list (--list FILE) and into the suppression file
  bounces MAILBOX          take the addresses its delivery reports name as
                           bounced for good off a list (--list FILE) and into
                           the suppression file
  report REPORT.csv        print the addresses of a send report's rows with
                           the outcomes chosen (--outcome), a list to send to

  -h, --help               display this help and exit
      --version            output version information and exit

Run 'skyvane COMMAND --help' for the options of a command.
)";

// Written out as it stands by fputs, not as a format string, so the braces of the merge fields
// need no escaping. The options listed here are those sendCommand registers.
const char kSendUsage[] = R"(Usage: skyvane send [OPTION]... LIST MESSAGE
Send MESSAGE to every address of LIST: one session, a transaction per
recipient, the journal (nobody twice), the pace and the day's limit, retries,
the CSV report, List-Unsubscribe and the suppression file, as the window does.

Settings:
      --settings FILE        the settings file (default: the window's)
      --server HOST          the mail server, instead of the settings' one
      --port PORT            its port
      --from ADDRESS         the sender
      --security MODE        none, starttls or tls
      --format FORMAT        plain or markdown: the message as plain text, or
                             as Markdown, sent with an HTML part rendered from it
      --password-file FILE   the password on the file's first line; the file
                             must be a regular file of yours, mode 0600 or
                             stricter. Without it the password comes from the
                             system keyring (over the session bus)

Questions the window asks (without an answer a terminal is asked, and any
other run stops before sending anything, with exit status 2):
      --skip-delivered       leave out who already got this message
      --resend               send it to them again
      --skip-unknown         leave out those whose earlier outcome is unknown
      --send-unknown         send to them again
      --empty-fields=send    rows that leave a field without a fallback empty
                             get their message with it empty
      --empty-fields=skip    leave those recipients out

Message:
      --attach FILE          attach FILE (repeatable); the name may hold merge
                             fields, invoices/{{id}}.pdf: a recipient whose
                             file is missing is refused, never sent without it

Merge fields: {{column}} in the subject, the body, the sender's name and the
attachments' names takes the cell of the recipient's row (the header's name,
any case), {{column|fallback}} the fallback for an empty cell, and {{{{ is a
literal {{. A field the list's header does not have stops the run.

Output:
      --json                 one JSON object per line for each recipient's
                             outcome, and a summary object at the end
      --dry-run DIR          send nothing: write each recipient's message
                             to DIR/NNNNNN-ADDRESS.eml as it would follow DATA,
                             and its envelope to DIR/NNNNNN-ADDRESS.envelope
  -h, --help                 display this help and exit

On a terminal one line shows sent / failed / left, the rate and the time
left; otherwise each recipient's outcome is a line of its own on stdout.
SIGINT or SIGTERM stops the run after the transaction in flight; a second
one ends it at once.

Exit status:
  0  every recipient sent (or nothing to do)
  1  some failed or were deferred
  2  nothing sent (settings, list, message, session, a question unanswered)
  3  stopped by a signal (resumable with --skip-delivered)
  4  the day's limit reached (resumable tomorrow)
)";

const char kExtractUsage[] = R"(Usage: skyvane extract [OPTION]... MAILBOX
Find the addresses of the SUBSCRIBE requests in the MBX mailbox, as the
window's Extract does, and print them sorted, each once, without those of
the suppression file.

      --list FILE            merge them into the address file FILE instead
                             (created when missing; the file is sorted)
  -h, --help                 display this help and exit

Exit status: 0 done; 2 a file could not be read or written.
)";

// --list stands outside the brackets because listCommand refuses this command without it; for
// extract it is a real option.
const char kUnsubscribeUsage[] = R"(Usage: skyvane unsubscribe [OPTION]... MAILBOX --list FILE
Take the addresses of the UNSUBSCRIBE requests in the MBX mailbox off the
address file FILE, and keep them in the suppression file, which keeps them
off every later list and send run, as the window's Remove Unsubscribed does.

      --list FILE            the address file to remove them from
  -h, --help                 display this help and exit

Exit status: 0 done; 2 a file could not be read or written.
)";

const char kBouncesUsage[] = R"(Usage: skyvane bounces [OPTION]... MAILBOX --list FILE
Read the delivery reports (bounces) in the mailbox (MBX, mbox, Maildir or a
single message file) and take the addresses that bounced off the address file
FILE, as the
window's Remove Bounced does: a hard bounce (5.x.x: unknown user, disabled
mailbox) joins the suppression file at once; a soft one (4.x.x, a full
mailbox, a delay) is counted in the bounce record of the data folder, and
an address that bounced softly on three different days joins it then. An
auto-reply is never a bounce.

      --list FILE            the address file to remove them from
  -h, --help                 display this help and exit

Exit status: 0 done; 2 a file could not be read or written.
)";

// The default outcomes are spelled out here by hand, while reportCommand takes them from
// reportaddresses::kDefaultChoice; the two have to be kept in step.
const char kReportUsage[] = R"(Usage: skyvane report [OPTION]... REPORT.csv
Print the addresses of the send report's rows whose outcome is one of those
chosen, one a line, each once, in the report's order: a list to send to
again ("skyvane report run.csv > again.ema").

      --outcome LIST         outcomes separated by commas, of failed (the
                             report's "refused"), deferred, unknown, skipped
                             and sent (default: failed,deferred,unknown)
  -h, --help                 display this help and exit

Exit status: 0 done; 2 the report could not be read.
)";

// Help and version go to stdout because the user asked for them; usageError writes to stderr, so a
// list redirected from stdout never receives an error text.
void print(const char* text, FILE* to = stdout)
{
    std::fputs(text, to);
}

// command is either empty or a command's name with a space after it, because the pattern puts
// --help directly behind it: "send " gives 'skyvane send --help' and "" gives 'skyvane --help'.
int usageError(const QString& text, const char* command)
{
    // Both values go in with one arg call, so a %2 typed by the user inside text is not replaced
    // in turn. The converted bytes live until the end of the statement, long enough for fputs.
    std::fputs(QStringLiteral("skyvane: %1\nTry 'skyvane %2--help' for more information.\n")
                   .arg(text, QLatin1String(command))
                   .toLocal8Bit()
                   .constData(),
               stderr);
    // A wrong call of any command ends with this status, not only one of send.
    return kNothingSent;
}

// Options of a pair, of which at most one may be given.
std::optional<bool> eitherOf(const QCommandLineParser& parser, const QString& yes, const QString& no, bool& clash)
{
    // clash is set but never cleared, so one variable can collect the result of several pairs.
    // With both options given the function still returns true, so the caller has to look at clash
    // before using the answer.
    if (parser.isSet(yes) && parser.isSet(no))
        clash = true;
    if (parser.isSet(yes))
        return true;
    if (parser.isSet(no))
        return false;
    // No answer is kept apart from false: without --skip-delivered and --resend the question stays
    // open, while --resend alone answers it with false.
    return std::nullopt;
}

int sendCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    // Makes -json mean --json; by default Qt would read it as the short options j, s, o and n.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // The description stays empty because the parser's own help is never shown. Naming a value
    // makes the option require one, so --port at the end of the line fails in parse.
    const auto valued = [&](const char* name, const char* value) {
        parser.addOption({QLatin1String(name), QString(), QLatin1String(value)});
    };
    const auto flag = [&](const QStringList& names) { parser.addOption(QCommandLineOption(names)); };
    valued("settings", "FILE");
    valued("server", "HOST");
    valued("port", "PORT");
    valued("from", "ADDRESS");
    valued("security", "MODE");
    valued("format", "FORMAT");
    valued("password-file", "FILE");
    valued("dry-run", "DIR");
    valued("attach", "FILE");
    valued("empty-fields", "send|skip");
    for (const char* name : {"skip-delivered", "resend", "skip-unknown", "send-unknown", "json"})
        flag({QLatin1String(name)});
    // Two names of one option, so asking for help below also finds -h.
    flag({QStringLiteral("h"), QStringLiteral("help")});
    // parse only reports a mistake, whereas process would print its own message and exit,
    // bypassing usageError and its status.
    if (!parser.parse(arguments))
        return usageError(parser.errorText(), "send ");
    // Comes before the file check, so that 'skyvane send --help' works without LIST and MESSAGE.
    // An unknown option beside --help is still an error, as parse has failed by then.
    if (parser.isSet(QStringLiteral("help"))) {
        print(kSendUsage);
        return 0;
    }
    const QStringList files = parser.positionalArguments();
    if (files.size() != 2)
        return usageError(QStringLiteral("send takes a LIST and a MESSAGE"), "send ");
    SendOptions options;
    options.listFile = files[0];
    options.messageFile = files[1];
    // The values are passed on as text without a check here, the port included. If such an option
    // is repeated, value returns the last one given.
    options.settingsFile = parser.value(QStringLiteral("settings"));
    options.server = parser.value(QStringLiteral("server"));
    options.port = parser.value(QStringLiteral("port"));
    options.from = parser.value(QStringLiteral("from"));
    options.security = parser.value(QStringLiteral("security"));
    options.format = parser.value(QStringLiteral("format"));
    options.passwordFile = parser.value(QStringLiteral("password-file"));
    options.dryRunFolder = parser.value(QStringLiteral("dry-run"));
    options.json = parser.isSet(QStringLiteral("json"));
    // values keeps every --attach in the order given, where value would keep just the last.
    options.attachments = parser.values(QStringLiteral("attach"));
    // Without the option skipEmptyFields is left as SendOptions sets it up. Given, send stores
    // false and skip stores true; any other word is refused rather than taken for one of them.
    if (parser.isSet(QStringLiteral("empty-fields"))) {
        const QString answer = parser.value(QStringLiteral("empty-fields"));
        if (answer != QLatin1String("send") && answer != QLatin1String("skip"))
            return usageError(QStringLiteral("--empty-fields takes send or skip, not %1").arg(answer), "send ");
        options.skipEmptyFields = answer == QLatin1String("skip");
    }
    // Shared by both pairs and checked once after them, so one message covers a conflict in
    // either.
    bool clash = false;
    options.skipDelivered = eitherOf(parser, QStringLiteral("skip-delivered"), QStringLiteral("resend"), clash);
    options.skipUnknown = eitherOf(parser, QStringLiteral("skip-unknown"), QStringLiteral("send-unknown"), clash);
    if (clash)
        return usageError(QStringLiteral("give one of --skip-delivered and --resend, and one of --skip-unknown "
                                         "and --send-unknown"),
                          "send ");
    return runSend(options);
}

// extract, unsubscribe and bounces: a mailbox and --list.
int listCommand(const QStringList& arguments, const QString& name)
{
    // Anything but extract and bounces is handled as unsubscribe, so the caller must pass only
    // these three names.
    const bool extract = name == QLatin1String("extract");
    const bool bounces = name == QLatin1String("bounces");
    // command points into this array, which therefore has to stay alive and unchanged for the
    // whole function. The space serves usageError and the messages below: "%1takes one MAILBOX"
    // becomes "bounces takes one MAILBOX".
    const QByteArray spaced = name.toLatin1() + ' ';
    const char* command = spaced.constData();
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption({QStringLiteral("list"), QString(), QStringLiteral("FILE")});
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    if (!parser.parse(arguments))
        return usageError(parser.errorText(), command);
    if (parser.isSet(QStringLiteral("help"))) {
        print(extract ? kExtractUsage : bounces ? kBouncesUsage : kUnsubscribeUsage);
        return 0;
    }
    const QStringList mailbox = parser.positionalArguments();
    if (mailbox.size() != 1)
        return usageError(QStringLiteral("%1takes one MAILBOX").arg(QLatin1String(command)), command);
    const QString list = parser.value(QStringLiteral("list"));
    // Leaves before the check for --list, because extract can do without a list: it then prints
    // the addresses instead of merging them.
    if (extract)
        return runExtract(mailbox[0], list);
    // Tests the value rather than whether the option was set, so an empty --list= is refused too.
    if (list.isEmpty())
        return usageError(QStringLiteral("%1needs --list FILE").arg(QLatin1String(command)), command);
    return bounces ? runBounces(mailbox[0], list) : runUnsubscribe(mailbox[0], list);
}

int reportCommand(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOption({QStringLiteral("outcome"), QString(), QStringLiteral("LIST")});
    parser.addOption(QCommandLineOption(QStringList{QStringLiteral("h"), QStringLiteral("help")}));
    if (!parser.parse(arguments))
        return usageError(parser.errorText(), "report ");
    if (parser.isSet(QStringLiteral("help"))) {
        print(kReportUsage);
        return 0;
    }
    const QStringList report = parser.positionalArguments();
    if (report.size() != 1)
        return usageError(QStringLiteral("report takes one REPORT.csv"), "report ");
    QString error;
    // The default applies only when --outcome is absent; one given with an empty value still goes
    // to parseOutcomes as it is. Both cases take the same path, so the default has to be in the
    // form a user would type, such as failed,deferred.
    const std::optional<QSet<QString>> outcomes = reportaddresses::parseOutcomes(
        parser.isSet(QStringLiteral("outcome")) ? parser.value(QStringLiteral("outcome"))
                                                : reportaddresses::kDefaultChoice,
        &error);
    // An empty optional means the outcomes were not understood, and error holds the reason to
    // show. It must be tested before the dereference in the call below.
    if (!outcomes)
        return usageError(error, "report ");
    return runReport(report[0], *outcomes);
}

} // namespace

// Expects the program's name as the first entry, as QCoreApplication::arguments gives it, and
// returns the process's exit status.
int runCommandLine(const QStringList& arguments)
{
    // value gives an empty string when there is no second entry, so a bare 'skyvane' needs no
    // length check and reaches the "no command given" error near the end.
    const QString command = arguments.value(1);
    // Looked for only in the command's place: in 'skyvane send --help' the option belongs to send
    // and is answered by sendCommand.
    if (command == QLatin1String("--help") || command == QLatin1String("-h")) {
        print(kUsage);
        return 0;
    }
    if (command == QLatin1String("--version")) {
        print(kVersion);
        return 0;
    }
    // Drops the program's name but keeps the command as the first entry, because
    // QCommandLineParser skips the first entry as the program's name. With mid(2) the first real
    // argument, such as LIST, would be lost.
    QStringList rest = arguments.mid(1);
    if (command == QLatin1String("send"))
        return sendCommand(rest);
    if (command == QLatin1String("extract") || command == QLatin1String("unsubscribe")
        || command == QLatin1String("bounces"))
        return listCommand(rest, command);
    if (command == QLatin1String("report"))
        return reportCommand(rest);
    // Kept apart from an unknown command, whose message would otherwise show an empty pair of
    // quotes. The empty second argument makes the hint point to 'skyvane --help'.
    if (command.isEmpty())
        return usageError(QStringLiteral("no command given"), "");
    return usageError(QStringLiteral("unknown command '%1'").arg(command), "");
}
