// Reads a mailbox of any format through the program's reader and prints,
// sorted and each once, the addresses taken from it: those of the
// unsubscribe requests and of the bounces. Its figures (time, peak memory)
// stand beside Python's mailbox and email on the same file (bench/mailbox.sh).
//
// Usage: mailboxread_bench MAILBOX
#include "lists/mailboxreader.h"
#include "lists/unsubscriberequests.h"
#include "mailbox/mbxhandler.h"
#include "procstatus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <algorithm>
#include <cstdio>

namespace {

// The addresses a message reports as bounced. This is the seam of the bounce
// classification: the Final-Recipient of each delivery-status report here,
// the classifier's verdict where it is built.
QStringList bouncedAddresses(const MailMessage& message)
{
    QStringList addresses;
    for (const MailPart& part : message.parts()) {
        if (part.contentType != "message/delivery-status")
            continue;
        for (const QByteArray& line : part.body.split('\n')) {
            if (!line.startsWith("Final-Recipient:"))
                continue;
            const qsizetype semicolon = line.indexOf(';');
            if (semicolon > 0)
                addresses.append(QString::fromUtf8(line.sliced(semicolon + 1).trimmed()));
        }
    }
    return addresses;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: mailboxread_bench MAILBOX\n", stderr);
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    QSet<QString> found;
    int messages = 0;
    try {
        TMbxHandler mbx;
        MailboxReader mailbox(QString::fromLocal8Bit(argv[1]), mbx);
        while (const std::optional<MailMessage> message = mailbox.next()) {
            ++messages;
            if (const std::optional<QString> address = unsubscribeAddress(*message); address && !address->isEmpty())
                found.insert(*address);
            for (const QString& address : bouncedAddresses(*message))
                found.insert(address);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    QStringList sorted(found.begin(), found.end());
    std::sort(sorted.begin(), sorted.end());
    for (const QString& address : sorted)
        std::fputs((address + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fprintf(stderr, "%d messages, %lld addresses, %.3f s, peak %.1f MB\n", messages, qlonglong(sorted.size()),
                 double(clock.nsecsElapsed()) / 1e9, mb(statusField("VmHWM:")));
    return 0;
}
