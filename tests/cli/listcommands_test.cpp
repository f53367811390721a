// `skyvane extract` and `skyvane unsubscribe` over real mailbox and list
// files in a fresh folder.
#include "tests/cli/skyvanefolder.h"
#include "tests/support/mbxwriter.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

using testsupport::SkyvaneFolder;

class SkyvaneListCommands : public ::testing::Test {
protected:
    QString writeMailbox(const std::vector<std::string>& subjects)
    {
        std::vector<std::string> messages;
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
    const QString mailbox = writeMailbox({"SUBSCRIBE zed@example.com", "hello", "SUBSCRIBE amy@example.com",
                                          "SUBSCRIBE zed@example.com", "SUBSCRIBE gone@example.com"});
    folder.dir.write(QStringLiteral("suppressed.txt"), "gone@example.com\r\n");

    const SkyvaneFolder::Finished printed = folder.run({"extract", mailbox});
    EXPECT_EQ(printed.exitCode, 0) << printed.err.constData();
    EXPECT_EQ(printed.out, "amy@example.com\nzed@example.com\n");
    EXPECT_TRUE(printed.err.contains("Total : 2")) << printed.err.constData();

    const QString list = folder.writeList(QStringLiteral("list.ema"), {"bob@example.com", "zed@example.com"});
    const SkyvaneFolder::Finished merged = folder.run({"extract", mailbox, "--list", list});
    EXPECT_EQ(merged.exitCode, 0) << merged.err.constData();
    EXPECT_EQ(merged.out, QByteArray());
    EXPECT_EQ(folder.dir.read(QStringLiteral("list.ema")), "amy@example.com\r\nbob@example.com\r\nzed@example.com\r\n");
}

// The requests leave the list and join the suppression file.
TEST_F(SkyvaneListCommands, UnsubscribeTakesTheRequestsOffTheListAndKeepsThemOut)
{
    const QString mailbox = writeMailbox({"UNSUBSCRIBE bob@example.com", "SUBSCRIBE new@example.com"});
    const QString list =
        folder.writeList(QStringLiteral("list.ema"), {"amy@example.com", "Bob@Example.com", "cy@example.com"});
    const SkyvaneFolder::Finished run = folder.run({"unsubscribe", mailbox, "--list", list});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(run.err.contains("Removed 1 addresses")) << run.err.constData();
    EXPECT_EQ(folder.dir.read(QStringLiteral("list.ema")), "amy@example.com\r\ncy@example.com\r\n");
    EXPECT_EQ(folder.dir.read(QStringLiteral("suppressed.txt")), "bob@example.com\r\n");
}

// The commands read today's mailboxes too: an mbox and a Maildir, found
// from their content whatever their names.
TEST_F(SkyvaneListCommands, TheCommandsReadAnMboxAndAMaildir)
{
    const QString mbox = folder.dir.write(QStringLiteral("Inbox"),
                                          "From a Thu Dec 31 20:00:00 2026\nSubject: SUBSCRIBE amy@example.com\n\nhi\n\n"
                                          "From b Thu Dec 31 20:00:00 2026\nSubject: =?UTF-8?Q?SUBSCRIBE?= cy@example.com\n\n");
    const SkyvaneFolder::Finished printed = folder.run({"extract", mbox});
    EXPECT_EQ(printed.exitCode, 0) << printed.err.constData();
    EXPECT_EQ(printed.out, "amy@example.com\ncy@example.com\n");

    QDir(folder.dir.path()).mkpath(QStringLiteral("Maildir/cur"));
    QDir(folder.dir.path()).mkpath(QStringLiteral("Maildir/new"));
    folder.dir.write(QStringLiteral("Maildir/new/1.host"), "From: Amy <amy@example.com>\nSubject: unsubscribe\n\n");
    folder.dir.write(QStringLiteral("Maildir/cur/2.host:2,S"), "From: x@example.com\nSubject: UNSUBSCRIBE me\n\n");
    folder.dir.write(QStringLiteral("Maildir/cur/3.host:2,S"), "From: nobody\nSubject: UNSUBSCRIBE\n\n");
    const QString list = folder.writeList(QStringLiteral("list.ema"), {"amy@example.com", "cy@example.com"});
    const SkyvaneFolder::Finished run = folder.run({"unsubscribe", folder.dir.path(QStringLiteral("Maildir")), "--list", list});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_TRUE(run.err.contains("1 requests without an address, not used")) << run.err.constData();
    EXPECT_TRUE(run.err.contains("Removed 1 addresses")) << run.err.constData();
    EXPECT_EQ(folder.dir.read(QStringLiteral("list.ema")), "cy@example.com\r\n");
    EXPECT_EQ(folder.dir.read(QStringLiteral("suppressed.txt")), "x@example.com\r\namy@example.com\r\n"); // cur/ first
}

// In a list with columns the rows of the requests go, the others stay whole.
TEST_F(SkyvaneListCommands, UnsubscribeTakesWholeRowsOffAListWithColumns)
{
    const QString mailbox = writeMailbox({"UNSUBSCRIBE bob@example.com"});
    const QString list = folder.dir.write(QStringLiteral("list.csv"),
                                          "email,name\r\namy@example.com,\"Amy, A.\"\r\nbob@example.com,Bob\r\n");
    const SkyvaneFolder::Finished run = folder.run({"unsubscribe", mailbox, "--list", list});
    EXPECT_EQ(run.exitCode, 0) << run.err.constData();
    EXPECT_EQ(folder.dir.read(QStringLiteral("list.csv")), "email,name\r\namy@example.com,\"Amy, A.\"\r\n");
}

// A mailbox or list that cannot be read changes nothing: status 2.
TEST_F(SkyvaneListCommands, UnreadableFilesChangeNothing)
{
    const QString list = folder.writeList(QStringLiteral("list.ema"), {"amy@example.com"});
    const QString damaged = folder.dir.write(QStringLiteral("bad.mbx"), "JMF6 not a mailbox");
    const QString mailbox = writeMailbox({"UNSUBSCRIBE amy@example.com"});
    struct Case {
        QStringList arguments;
    };
    const Case cases[] = {
        {{"extract", folder.dir.path(QStringLiteral("missing.mbx")), "--list", list}},
        {{"extract", damaged, "--list", list}},
        {{"unsubscribe", damaged, "--list", list}},
        {{"unsubscribe", mailbox, "--list", folder.dir.path(QStringLiteral("missing.ema"))}},
        {{"unsubscribe", mailbox}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const SkyvaneFolder::Finished run = folder.run(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << run.err.constData();
        EXPECT_EQ(folder.dir.read(QStringLiteral("list.ema")), "amy@example.com\r\n");
        EXPECT_EQ(folder.dir.read(QStringLiteral("suppressed.txt")), QByteArray());
    }
}

} // namespace
