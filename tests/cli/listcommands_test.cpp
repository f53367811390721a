// `skyvane extract`, `unsubscribe` and `bounces` over real mailbox and list
// files in a fresh folder.
#include "platform/fileio.h"
#include "tests/cli/skyvanefolder.h"
#include "tests/support/mbxwriter.h"

#include <QDate>
#include <QDir>
#include <gtest/gtest.h>

namespace {

using testsupport::SkyvaneFolder;

// Runs the list commands as a user would and checks the status, the two output streams and the
// files left behind. A test writes a mailbox and usually a list into the folder, passes their
// paths to folder.run and reads the list back. The suppression file lies in the same folder and
// carries over from one run to the next within a test, while each test starts with a new folder.
class SkyvaneListCommands : public ::testing::Test {
protected:
    // Makes one message for each subject. The file is in.mbx at every call, so a test that needs
    // two mailboxes at once has to write the other under its own name.
    QString writeMailbox(const std::vector<std::string>& subjects)
    {
        std::vector<std::string> messages;
        messages.reserve(subjects.size());
        for (const std::string& subject : subjects)
            messages.push_back(mbxwriter::message("Subject: " + subject));
        return folder.dir.write(QStringLiteral("in.mbx"), QByteArray::fromStdString(mbxwriter::mailbox(messages)));
    }

    SkyvaneFolder folder;
};

// Sorted, each once, the suppressed one left out; on stdout, or merged into
// a list file.
TEST_F(SkyvaneListCommands, ExtractPrintsOrMergesTheSubscribers)
{
    // One subject is no request and zed asks twice, so sorting, leaving out repeats and passing
    // over other mail are all needed for the two lines expected below.
    const QString mailbox = writeMailbox({"SUBSCRIBE zed@example.com", "hello", "SUBSCRIBE amy@example.com",
                                          "SUBSCRIBE zed@example.com", "SUBSCRIBE gone@example.com"});
    folder.dir.write(QStringLiteral("suppressed.txt"), "gone@example.com\r\n");

    const SkyvaneFolder::Finished printed = folder.run({"extract", mailbox});
    EXPECT_EQ(printed.exitCode, 0) << printed.err.constData();
    // Standard output holds the addresses and nothing else, one to a line, so it can be piped on;
    // the total goes to the error stream.
    EXPECT_EQ(printed.out, "amy@example.com\nzed@example.com\n");
    EXPECT_TRUE(printed.err.contains("Total : 2")) << printed.err.constData();

    const QString list = folder.writeList(QStringLiteral("list.ema"), {"bob@example.com", "zed@example.com"});
    const SkyvaneFolder::Finished merged = folder.run({"extract", mailbox, "--list", list});
    EXPECT_EQ(merged.exitCode, 0) << merged.err.constData();
    EXPECT_EQ(merged.out, QByteArray());
    // The merged list is sorted as a whole: amy comes before bob, who was there already, and zed
    // is there once although both sides have it. The suppressed address stays out of the file as
    // it did of the output.
    EXPECT_EQ(folder.dir.read(QStringLiteral("list.ema")), "amy@example.com\r\nbob@example.com\r\nzed@example.com\r\n");
}

// The requests leave the list and join the suppression file.
TEST_F(SkyvaneListCommands, UnsubscribeTakesTheRequestsOffTheListAndKeepsThemOut)
{
    // The second message asks to join. This command passes over it, so new appears neither on the
    // list nor in the suppression file.
    const QString mailbox = writeMailbox({"UNSUBSCRIBE bob@example.com", "SUBSCRIBE new@example.com"});
    const QString list = folder.writeList(QStringLiteral("list.ema"),
                                          {"amy@example.com", "Bob@Example.com", "cy@example.com"});
    const SkyvaneFolder::Finished run = folder.run({"unsubscribe", mailbox, "--list", list});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(run.err.contains("Removed 1 addresses")) << run.err.constData();
    EXPECT_EQ(folder.dir.read(QStringLiteral("list.ema")), "amy@example.com\r\ncy@example.com\r\n");
    // With the reason and the day.
    EXPECT_EQ(folder.dir.read(QStringLiteral("suppressed.txt")),
              "bob@example.com\tunsubscribed\t" + QDate::currentDate().toString(Qt::ISODate).toLatin1() + "\r\n");
}

// The hard bounces of a mailbox's delivery reports leave the list and join
// the suppression file with their reason; a soft one is counted; an
// auto-reply from a list member changes nothing. A single message file
// works as a mailbox.
TEST_F(SkyvaneListCommands, BouncesTakeTheBouncedAddressesOffTheList)
{
    // The name is known only at run time, so it is added to the path here; BOUNCE_DATA itself must
    // be a string literal to be joined with the slash.
    const auto sample = [](const char* name) {
        return QByteArray(fileio::readFile(QStringLiteral(BOUNCE_DATA "/") + QLatin1String(name), 1 << 20));
    };
    // The first report has a hard bounce for one address and a soft one for another, the second
    // message is the auto-reply, and the third has one more hard bounce.
    const std::vector<std::string> messages{sample("lhost-postfix-13.eml").toStdString(),
                                            sample("rfc3834-01.eml").toStdString(),
                                            sample("lhost-qmail-01.eml").toStdString()};
    const QString mailbox = folder.dir.write(QStringLiteral("in.mbx"),
                                             QByteArray::fromStdString(mbxwriter::mailbox(messages)));
    const QString list = folder.writeList(
        QStringLiteral("list.ema"),
        {"amy@example.com", "KIJITORA@example.jp", "noraneko@example.jp", "kijitora@example.ne.jp"});
    const SkyvaneFolder::Finished run = folder.run({"bounces", mailbox, "--list", list});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    // Two of the three messages count as delivery reports, as the auto-reply is none. Their 2 hard
    // bounces each match an entry of the list, which makes 2 removed.
    EXPECT_TRUE(run.err.contains("Removed 2 addresses (2 delivery reports: 2 hard bounces, 1 soft bounces counted)"))
        << run.err.constData();
    // KIJITORA goes although the report writes the name in small letters; noraneko, the soft
    // bounce, stays.
    EXPECT_EQ(folder.dir.read(QStringLiteral("list.ema")), "amy@example.com\r\nnoraneko@example.jp\r\n");
    const QByteArray suppressed = folder.dir.read(QStringLiteral("suppressed.txt"));
    EXPECT_TRUE(suppressed.startsWith("kijitora@example.jp\tbounced hard\t")) << suppressed.constData();
    EXPECT_TRUE(suppressed.contains("kijitora@example.ne.jp\tbounced hard\t")) << suppressed.constData();
    EXPECT_TRUE(folder.dir.read(QStringLiteral("bounces.txt")).startsWith("noraneko@example.jp\t"));

    const QString single = folder.dir.write(QStringLiteral("one.eml"), sample("lhost-exim-05.eml"));
    // Written over under the same name, so the path in list still holds. The suppression file from
    // the run above is still there, but has none of these addresses.
    folder.writeList(QStringLiteral("list.ema"), {"kijitora@neko.example.co.jp", "amy@example.com"});
    const SkyvaneFolder::Finished one = folder.run({"bounces", single, "--list", list});
    EXPECT_EQ(one.exitCode, 0) << one.err.constData();
    EXPECT_EQ(folder.dir.read(QStringLiteral("list.ema")), "amy@example.com\r\n");

    // An mbox, as a mail program exports one.
    const QString mbox = folder.dir.write(QStringLiteral("exported"),
                                          "From MAILER-DAEMON Tue Dec 29 10:00:00 2026\n" + sample("lhost-gmail-01.eml")
                                              + "\nFrom ann@example.com Tue Dec 29 10:01:00 2026\n"
                                              + sample("rfc3834-02.eml") + "\n");
    // Only the first of the two messages in the mbox reports a failed address, userunknown; the
    // second takes nobody off.
    folder.writeList(QStringLiteral("list.ema"), {"userunknown@example.jp", "amy@example.com"});
    const SkyvaneFolder::Finished exported = folder.run({"bounces", mbox, "--list", list});
    EXPECT_EQ(exported.exitCode, 0) << exported.err.constData();
    EXPECT_EQ(folder.dir.read(QStringLiteral("list.ema")), "amy@example.com\r\n");
}

// The commands read today's mailboxes too: an mbox and a Maildir, found
// from their content whatever their names.
TEST_F(SkyvaneListCommands, TheCommandsReadAnMboxAndAMaildir)
{
    // The second subject has its keyword as an encoded word, so the header must be decoded before
    // the keyword is looked for. The file name has no extension to tell the format by.
    const QString mbox = folder.dir.write(
        QStringLiteral("Inbox"),
        "From a Thu Dec 31 20:00:00 2026\nSubject: SUBSCRIBE amy@example.com\n\nhi\n\n"
        "From b Thu Dec 31 20:00:00 2026\nSubject: =?UTF-8?Q?SUBSCRIBE?= cy@example.com\n\n");
    const SkyvaneFolder::Finished printed = folder.run({"extract", mbox});
    EXPECT_EQ(printed.exitCode, 0) << printed.err.constData();
    EXPECT_EQ(printed.out, "amy@example.com\ncy@example.com\n");

    // The subfolders are made first, for the messages written into them below.
    QDir(folder.dir.path()).mkpath(QStringLiteral("Maildir/cur"));
    QDir(folder.dir.path()).mkpath(QStringLiteral("Maildir/new"));
    // There is no address in the subject, so the one in From is used, without the display name.
    folder.dir.write(QStringLiteral("Maildir/new/1.host"), "From: Amy <amy@example.com>\nSubject: unsubscribe\n\n");
    // The word after the keyword is no address, so this request falls back on the sender as well.
    // The end of the file name is Maildir's mark for a message that was read.
    folder.dir.write(QStringLiteral("Maildir/cur/2.host:2,S"), "From: x@example.com\nSubject: UNSUBSCRIBE me\n\n");
    // Neither header has an address, so this is the one request reported as not used.
    folder.dir.write(QStringLiteral("Maildir/cur/3.host:2,S"), "From: nobody\nSubject: UNSUBSCRIBE\n\n");
    const QString list = folder.writeList(QStringLiteral("list.ema"), {"amy@example.com", "cy@example.com"});
    const SkyvaneFolder::Finished run = folder.run(
        {"unsubscribe", folder.dir.path(QStringLiteral("Maildir")), "--list", list});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(run.err.contains("1 requests without an address, not used")) << run.err.constData();
    // Two requests can be used, but x is not on the list, so one entry is removed. Both go into
    // the suppression file.
    EXPECT_TRUE(run.err.contains("Removed 1 addresses")) << run.err.constData();
    EXPECT_EQ(folder.dir.read(QStringLiteral("list.ema")), "cy@example.com\r\n");
    const QByteArray unsubscribedToday = "\tunsubscribed\t" + QDate::currentDate().toString(Qt::ISODate).toLatin1();
    EXPECT_EQ(folder.dir.read(QStringLiteral("suppressed.txt")), // cur/ first
              "x@example.com" + unsubscribedToday + "\r\namy@example.com" + unsubscribedToday + "\r\n");
}

// In a list with columns the rows of the requests go, the others stay whole.
TEST_F(SkyvaneListCommands, UnsubscribeTakesWholeRowsOffAListWithColumns)
{
    const QString mailbox = writeMailbox({"UNSUBSCRIBE bob@example.com"});
    const QString list = folder.dir.write(QStringLiteral("list.csv"),
                                          "email,name\r\namy@example.com,\"Amy, A.\"\r\nbob@example.com,Bob\r\n");
    const SkyvaneFolder::Finished run = folder.run({"unsubscribe", mailbox, "--list", list});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    // The header and the row of amy must come back byte for byte. Her name has a comma inside
    // quotes, so a command that split the row at each comma or wrote the cells anew could change
    // it.
    EXPECT_EQ(folder.dir.read(QStringLiteral("list.csv")), "email,name\r\namy@example.com,\"Amy, A.\"\r\n");
}

// A mailbox or list that cannot be read changes nothing: status 2.
TEST_F(SkyvaneListCommands, UnreadableFilesChangeNothing)
{
    const QString list = folder.writeList(QStringLiteral("list.ema"), {"amy@example.com"});
    const QString damaged = folder.dir.write(QStringLiteral("bad.mbx"), "JMF6 not a mailbox");
    // A good mailbox with a request for the only entry of the list, so the cases that use it fail
    // for another reason: the list is missing or was not named.
    const QString mailbox = writeMailbox({"UNSUBSCRIBE amy@example.com"});
    struct Case {
        QStringList arguments;
    };
    // Besides missing and damaged files there are unsubscribe and bounces without --list, which
    // only extract can do without. A FIFO is refused too, as reading one could wait for a writer
    // that never comes, and so is a folder that is no Maildir.
    const Case cases[] = {
        {{"extract", folder.dir.path(QStringLiteral("missing.mbx")), "--list", list}},
        {{"extract", damaged, "--list", list}},
        {{"unsubscribe", damaged, "--list", list}},
        {{"unsubscribe", mailbox, "--list", folder.dir.path(QStringLiteral("missing.ema"))}},
        {{"unsubscribe", mailbox}},
        {{"bounces", damaged, "--list", list}},
        {{"bounces", folder.dir.path(QStringLiteral("missing.eml")), "--list", list}},
        {{"bounces", mailbox}},
        {{"bounces", testsupport::makeFifo(folder.dir, QStringLiteral("fifo.eml")), "--list", list}},
        {{"bounces", folder.dir.path(), "--list", list}},
    };
    // The cases share one folder and nothing is restored between them, so a change made by one
    // would also show in those after it. The trace names the arguments of the case that failed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const SkyvaneFolder::Finished run = folder.run(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << run.err.constData();
        EXPECT_EQ(folder.dir.read(QStringLiteral("list.ema")), "amy@example.com\r\n");
        // Nothing may be suppressed before the list is known to be readable: the mailbox with the
        // missing list has a valid request, and still no address is recorded.
        EXPECT_EQ(folder.dir.read(QStringLiteral("suppressed.txt")), QByteArray());
    }
}

} // namespace
