/*
 * Carries out the commands that work on list files: extracting addresses from a mailbox, removing
 * unsubscribed or bounced ones, and picking addresses out of a send report. The three mailbox
 * commands share one pattern: read, filter a list in memory, then write it back through
 * saveListFile(). Addresses asked for go to stdout and remarks to stderr, so the output can be
 * piped. Exceptions end in failed(), which turns them into a message and exit code 2.
 */
#include "cli/listcommands.h"

#include "cli/consoleprompts.h"
#include "lists/bouncedaddresses.h"
#include "lists/listfile.h"
#include "lists/mailboxreader.h"
#include "lists/reportaddresses.h"
#include "lists/subscriberextraction.h"
#include "lists/unsubscriberequests.h"
#include "mailbox/mbxhandler.h"
#include "platform/fileio.h"

#include <QFileInfo>
#include <cstdio>

namespace {

// The extraction's view of the command line: its report lines on stderr,
// but for the list itself, which the command prints or merges afterwards.
class ConsoleExtraction : public ExtractionWindow {
public:
    void display(const QString& line) override
    {
        // The list arrives as report lines between "Display list" and the total. For "Display
        // list", "a@b", "Total : 1" only the last is printed: the first sets m_listing, the second
        // is swallowed while it is set, and the total clears it.
        if (line == QLatin1String("Display list")) {
            m_listing = true;
            return;
        }
        if (m_listing && !line.startsWith(QLatin1String("Total : ")))
            return; // an address of the list
        m_listing = false;
        std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stderr);
    }
    void displayRolling(const QString&) override {}
    void clearAddressList() override { m_list.clear(); }
    TAddressList& addressList() override { return m_list; }
    void showProgress(int, int, int) override {}
    void processMessages() override {}

private:
    TAddressList m_list;
    bool m_listing = false;
};

// The list of an address file or a file with columns; what was left out of
// the latter is told, and stays out of the file written back.
TAddressList readList(const QString& path)
{
    TAddressList list;
    if (const QString note = lists::readListFile(path, list); !note.isEmpty())
        ConsolePrompts::tell(note);
    return list;
}

// A missing file counts as an empty list, so an extraction can create its list file. The commands
// that remove addresses call readList() directly instead.
TAddressList readListFileIfAny(const QString& path)
{
    return QFileInfo::exists(path) ? readList(path) : TAddressList();
}

// The commit is reached only when the whole list was written without an exception.
void saveListFile(const QString& path, const TAddressList& list)
{
    fileio::SaveStream out(path);
    list.writeTo(out);
    out.commit();
}

int failed(const std::exception& error)
{
    ConsolePrompts::tell(QString::fromUtf8(error.what()));
    return 2;
}

} // namespace

int runExtract(const QString& mailbox, const QString& listFile)
{
    try {
        TMbxHandler mbx;
        MailboxReader reader(mailbox, mbx);
        ConsoleExtraction window;
        // Read once and used twice below, so the extraction and the merge leave out the same
        // addresses.
        const Suppression suppressed = Suppression::read();
        runExtraction(reader, window, suppressed);
        // The mailbox is done with here; what follows works on the list the window collected.
        mbx.SetActive(false);
        const TAddressList& found = window.addressList();
        if (listFile.isEmpty()) {
            for (qsizetype i = 0; i < found.count(); ++i)
                std::fputs((found.text(i) + QLatin1Char('\n')).toUtf8().constData(), stdout);
            return 0;
        }
        TAddressList merged = readListFileIfAny(listFile);
        // Taken before the merge for the closing message. The new total can be smaller than this,
        // since duplicates and suppressed addresses already in the file go too.
        const qsizetype before = merged.count();
        for (qsizetype i = 0; i < found.count(); ++i)
            merged.append(found.view(i));
        sortAddresses(merged);
        removeDuplicates(merged);
        // The second pass is for the addresses that came from the list file, which the extraction
        // never saw.
        removeSuppressed(merged, suppressed);
        saveListFile(listFile, merged);
        ConsolePrompts::tell(
            QStringLiteral("%1 addresses in %2 (%3 before)").arg(merged.count()).arg(listFile).arg(before));
        return 0;
    } catch (const std::exception& e) {
        return failed(e);
    }
}

int runUnsubscribe(const QString& mailbox, const QString& listFile)
{
    try {
        TAddressList list = readList(listFile); // it must be there: it is what the command changes
        TMbxHandler mbx;
        MailboxReader reader(mailbox, mbx);
        const UnsubscribeRequests requests = unsubscribeRequests(reader);
        mbx.SetActive(false);
        if (requests.withoutAddress > 0)
            ConsolePrompts::tell(withoutAddressLine(requests.withoutAddress));
        // Recorded before the list file is saved: if the save fails, the requests are already in
        // the suppression record.
        recordUnsubscribed(requests.addresses);
        // Built from this mailbox's requests alone, so addresses suppressed earlier for other
        // reasons are not removed from the list here.
        const qsizetype removed = removeSuppressed(list, Suppression(requests.addresses));
        saveListFile(listFile, list);
        ConsolePrompts::tell(QStringLiteral("Removed ") + QString::number(removed) + QStringLiteral(" addresses"));
        return 0;
    } catch (const std::exception& e) {
        return failed(e);
    }
}

int runBounces(const QString& mailbox, const QString& listFile)
{
    try {
        TAddressList list = readList(listFile); // it must be there: it is what the command changes
        const QList<bounces::Reading> readings = bouncesInFile(mailbox);
        const BounceOutcome outcome = recordBounces(readings);
        // Only the addresses in outcome.leaving are taken off the list, not every address that
        // bounced; the number removed can therefore differ from the number of reports read.
        const qsizetype removed = removeSuppressed(list, Suppression(outcome.leaving));
        saveListFile(listFile, list);
        ConsolePrompts::tell(QStringLiteral("Removed %1 addresses (%2 delivery reports: %3 hard bounces, %4 soft "
                                            "bounces counted)")
                                 .arg(removed)
                                 .arg(readings.size())
                                 .arg(outcome.hard)
                                 .arg(outcome.softCounted));
        return 0;
    } catch (const std::exception& e) {
        return failed(e);
    }
}

int runReport(const QString& report, const QSet<QString>& outcomes)
{
    try {
        // Throws before anything is printed when the report cannot be read, so stdout stays empty
        // on failure. A selection without matches is no failure: it prints no address and returns
        // 0.
        const reportaddresses::Selection selection = reportaddresses::selectFromFile(report, outcomes);
        QByteArray out;
        for (const QString& address : selection.addresses)
            out += address.toUtf8() + '\n';
        std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
        ConsolePrompts::tell(QStringLiteral("%1 of %2 addresses").arg(selection.addresses.size()).arg(selection.rows));
        return 0;
    } catch (const std::exception& e) {
        return failed(e);
    }
}
