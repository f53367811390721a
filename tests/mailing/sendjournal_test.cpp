// The journal's and the day count's files as runs leave them, and as
// anyone who can write to the data folder may leave them.
#include "mailing/daycount.h"
#include "mailing/sendjournal.h"
#include "platform/application.h"
#include "tests/support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

const QByteArray kTime = "2024-05-01T10:00:00Z";

QByteArray line(const QByteArray& kind, const QByteArray& address, const QByteArray& time = kTime)
{
    return kind + '\t' + time + '\t' + address + '\n';
}

QStringList sorted(QStringList addresses)
{
    addresses.sort();
    return addresses;
}

// The data folder is the test's folder.
class InDataFolder : public ::testing::Test {
protected:
    InDataFolder() { Application::setExecutablePath(dir.path(QStringLiteral("skyvane-mailer"))); }
    ~InDataFolder() override { Application::setExecutablePath(QString()); }

    testsupport::TempFolder dir;
};

using SendJournalFile = InDataFolder;

// A journal whose last line lost its end, or more, with the program.
TEST_F(SendJournalFile, ALineCutShortCountsForNothingAndTheNextRunsLinesStayWhole)
{
    const QByteArray whole = "skyvane-journal 2\n" + line("sent", "r1%40example.com")
        + line("sending", "r2%40example.com");
    const QByteArray cutLine = line("sent", "r2%40example.com");
    const QStringList list = {"r1@example.com", "r2@example.com", "r3@example.com"};
    for (const qsizetype cut : {qsizetype(1), qsizetype(8)}) {
        SCOPED_TRACE(cut);
        const QString path = dir.write(QStringLiteral("message.journal"), whole + cutLine.chopped(cut));

        EarlierRun earlier = SendJournal::read({path}, list);
        EXPECT_EQ(earlier.refusal, QString());
        EXPECT_EQ(sorted(earlier.inState(EarlierRun::Delivered)), QStringList{"r1@example.com"});
        EXPECT_EQ(earlier.unknown, QStringList{"r2@example.com"});

        SendJournal journal;
        ASSERT_TRUE(journal.open(path)) << journal.errorText().toStdString();
        journal.markSending(QStringLiteral("r3@example.com"));
        journal.close();
        earlier = SendJournal::read({path}, list);
        EXPECT_EQ(earlier.unknown, (QStringList{"r2@example.com", "r3@example.com"}));
        EXPECT_EQ(earlier.count(EarlierRun::Delivered), 1);
    }
}

// Each address by its events in order, wherever it is in the journal; a
// delivery stands, an unknown outcome lasts until the user answered for it.
TEST_F(SendJournalFile, EachAddressIsWhatItsEventsSay)
{
    const struct {
        const char* what;
        QList<QByteArray> kinds;
        const char* state;
    } cases[] = {
        {"sent", {"sending", "sent"}, "delivered"},
        {"sent, then refused in a later run", {"sending", "sent", "refused"}, "delivered"},
        {"sent, then unknown in a later run", {"sent", "sending"}, "delivered"},
        {"ended after the end of data", {"sending"}, "unknown"},
        {"unknown", {"sending", "unknown"}, "unknown"},
        {"unknown, counted received", {"sending", "assumed-sent"}, "assumed"},
        {"unknown, to be sent again", {"sending", "assumed-unsent"}, "none"},
        {"counted received, then sent again and cut", {"sending", "assumed-sent", "sending"}, "unknown"},
        {"refused", {"refused"}, "none"},
        {"deferred", {"deferred"}, "none"},
        {"unknown, then refused", {"sending", "refused"}, "none"},
        {"an event of a later version", {"bounced"}, "none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QByteArray text = "skyvane-journal 2\n" + line("sent", "other%40example.com");
        for (const QByteArray& kind : c.kinds)
            text += line(kind, "ann%40example.com") + line("refused", "bob%40example.com");
        const EarlierRun earlier = SendJournal::read({dir.write(QStringLiteral("message.journal"), text)},
                                                     {"ann@example.com"});
        const QString state = earlier.stateOf("ann@example.com") == EarlierRun::Delivered ? "delivered"
            : earlier.stateOf("ann@example.com") == EarlierRun::Assumed                   ? "assumed"
            : earlier.unknown.contains("ann@example.com")                                 ? "unknown"
                                                                                          : "none";
        EXPECT_EQ(state, QString::fromLatin1(c.state));
        // Only the list's addresses are kept.
        EXPECT_EQ(earlier.count(EarlierRun::Delivered) + earlier.count(EarlierRun::Assumed) + earlier.unknown.size(),
                  state == "none" ? 0 : 1);
    }
}

// Addresses of every kind are written as earlier versions wrote them (a
// journal of theirs finds its recipients again) and read back as they
// were, each one only as itself.
TEST_F(SendJournalFile, EveryKindOfAddressIsWrittenAsBeforeAndFoundAgain)
{
    const QStringList addresses = {"ann@example.com",
                                   "O'Brien+tag@Example.COM",
                                   "~a_b-c.d@x.example",
                                   "\"two words\"@example.com",
                                   "100%sure@example.com",
                                   "jörg@exämple.de",
                                   "名前@例え.jp",
                                   "tab\there@example.com",
                                   ""};
    const QString path = dir.path(QStringLiteral("message.journal"));
    SendJournal journal;
    ASSERT_TRUE(journal.open(path));
    for (const QString& address : addresses)
        journal.record(address, SendOutcome::Sent);
    journal.close();
    const QList<QByteArray> lines = dir.read(QStringLiteral("message.journal")).split('\n');
    ASSERT_EQ(lines.size(), addresses.size() + 2); // the heading, and nothing after the last line end
    for (qsizetype i = 0; i < addresses.size(); ++i)
        EXPECT_EQ(lines[i + 1].split('\t').value(2), QUrl::toPercentEncoding(addresses[i]))
            << addresses[i].toStdString();

    const QStringList others = {"ann@example.co", "o'brien+tag@example.com", "100%25sure@example.com",
                                "jorg@examele.de"};
    const EarlierRun earlier = SendJournal::read({path}, addresses + others);
    EXPECT_EQ(earlier.inState(EarlierRun::Delivered), addresses);
    for (const QString& other : others)
        EXPECT_EQ(earlier.stateOf(other), EarlierRun::None) << other.toStdString();
}

// The message names the journal: another list with the same message finds
// what the first left, an earlier version's journal named after its list
// too, and a message that differs in any part has a journal of its own.
TEST_F(SendJournalFile, TheMessageNamesTheJournalAndListNamedJournalsOfItAreRead)
{
    const JournalKey key{"sender@example.com", "Greetings", {"Hello,", "the body."}, {}};
    const QString path = SendJournal::pathFor(key);
    EXPECT_TRUE(path.startsWith(dir.path(QStringLiteral("message-")))) << path.toStdString();
    for (const JournalKey& other : {JournalKey{"other@example.com", key.subject, key.bodyRows, {}},
                                    JournalKey{key.from, "Greetings!", key.bodyRows, {}},
                                    JournalKey{key.from, key.subject, {"Hello,", "the body"}, {}},
                                    JournalKey{key.from, key.subject, {"Hello,the body."}, {}},
                                    JournalKey{key.from, key.subject, key.bodyRows, {"/a.pdf"}}})
        EXPECT_NE(SendJournal::pathFor(other), path);

    // As the earlier versions named them: list, a hash of its path, the message's.
    const QString hash = path.section(QLatin1Char('-'), -1).chopped(8);
    dir.write("friends-0a1b2c3d-" + hash + ".journal",
              "skyvane-journal 1\n" + line("sent", "ann%40example.com") + line("complete", ""));
    dir.write("friends-0a1b2c3d-0123456789abcdef.journal", "skyvane-journal 1\n" + line("sent", "bob%40example.com"));
    dir.write("friends-" + hash + ".journal", "skyvane-journal 1\n" + line("sent", "bob%40example.com"));
    const QStringList listNamed = SendJournal::listNamedPaths(key);
    EXPECT_EQ(listNamed, QStringList{dir.path("friends-0a1b2c3d-" + hash + ".journal")});

    SendJournal journal;
    ASSERT_TRUE(journal.open(path));
    journal.record(QStringLiteral("cy@example.net"), SendOutcome::Sent);
    journal.close();
    const EarlierRun earlier = SendJournal::read(listNamed + QStringList{path},
                                                 {"ann@example.com", "bob@example.com", "cy@example.net"});
    EXPECT_EQ(sorted(earlier.inState(EarlierRun::Delivered)), (QStringList{"ann@example.com", "cy@example.net"}));
    EXPECT_EQ(dir.read(QFileInfo(path).fileName()).left(18), "skyvane-journal 2\n");
}

// A journal of any size is read line by line for the list's addresses:
// what it holds of others costs time, not memory, and counts for nothing.
TEST_F(SendJournalFile, AHugeJournalGivesOnlyWhatConcernsTheList)
{
    const QString path = dir.path(QStringLiteral("message.journal"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("skyvane-journal 2\n");
        QByteArray block;
        for (int i = 0; i < 10'000; ++i)
            block += line("sent", "user" + QByteArray::number(i) + "%40example.com");
        for (int n = 0; n < 50; ++n) // 500,000 lines, 24 MB
            file.write(block);
        // A line far longer than any of the journal's is passed over whole.
        file.write("sent\t" + kTime + '\t' + QByteArray(100'000, 'x') + "ann%40example.com\n");
        file.write(line("sent", "user7%40example.com", "2024-05-03T10:00:00Z"));
    }
    const EarlierRun earlier = SendJournal::read({path},
                                                 {"user7@example.com", "ann@example.com", "user123456@example.com"});
    EXPECT_EQ(earlier.refusal, QString());
    EXPECT_EQ(sorted(earlier.inState(EarlierRun::Delivered)), QStringList{"user7@example.com"});
    EXPECT_EQ(earlier.unknown, QStringList{});
    EXPECT_EQ(earlier.lastDelivery, QDateTime(QDate(2024, 5, 3), QTime(10, 0), Qt::UTC));
}

// What is no journal of ours is refused aloud, never followed, never
// waited for and never written to.
TEST_F(SendJournalFile, ALinkAFifoOrAForeignFileIsRefusedAndLeftAlone)
{
    testsupport::TempFolder elsewhere;
    const QString target = elsewhere.write(QStringLiteral("target"), "precious\n");
    const QString link = dir.path(QStringLiteral("link.journal"));
    ASSERT_TRUE(QFile::link(target, link));
    const QString dangling = dir.path(QStringLiteral("dangling.journal"));
    ASSERT_TRUE(QFile::link(elsewhere.path(QStringLiteral("none")), dangling));
    const QString fifo = testsupport::makeFifo(dir, QStringLiteral("fifo.journal"));
    ASSERT_FALSE(fifo.isEmpty());
    const QString foreign = dir.write(QStringLiteral("foreign.journal"), "#!/bin/sh\nsent\tx\tann%40example.com\n");
    ASSERT_TRUE(QDir().mkdir(dir.path(QStringLiteral("folder.journal"))));
    const struct {
        QString path;
        QString reason;     // of the read
        QString openReason; // of the open to append; empty when it opens
    } cases[] = {
        {link, "a symbolic link", "a symbolic link"},
        {dangling, "a symbolic link", "a symbolic link"},
        {fifo, "not a regular file", "not a regular file"},
        {dir.path(QStringLiteral("folder.journal")), "not a regular file", "Is a directory"},
        {foreign, "not written by this program", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QString refusal = QStringLiteral("Cannot use ") + c.path + QStringLiteral(": ") + c.reason;
        EXPECT_EQ(SendJournal::read({c.path}, {"ann@example.com"}).refusal, refusal);
        SendJournal journal;
        EXPECT_EQ(journal.open(c.path), c.openReason.isEmpty());
        if (!c.openReason.isEmpty()) {
            EXPECT_EQ(journal.errorText(),
                      QStringLiteral("Cannot use ") + c.path + QStringLiteral(": ") + c.openReason);
        }
        journal.close();
    }
    EXPECT_EQ(elsewhere.read(QStringLiteral("target")), "precious\n");
    EXPECT_FALSE(QFileInfo::exists(elsewhere.path(QStringLiteral("none"))));
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
}

using DayCountFile = InDataFolder;

// The account's messages since local midnight: earlier days count for
// nothing, and a day's first count starts the file afresh.
TEST_F(DayCountFile, CountsTheAccountsMessagesSinceLocalMidnight)
{
    const QDateTime now(QDate(2026, 12, 31), QTime(9, 30));
    const QDateTime midnight(QDate(2026, 12, 31), QTime(0, 0));
    const auto stamp = [](const QDateTime& t) { return t.toUTC().toString(Qt::ISODate).toLatin1() + '\n'; };
    const QString path = DayCount::pathFor(QStringLiteral("Mail.Example.com"), QStringLiteral("587"),
                                           QStringLiteral("ann"));
    EXPECT_EQ(path,
              DayCount::pathFor(QStringLiteral("mail.example.com"), QStringLiteral("587"), QStringLiteral("ann")));
    for (const auto& [host, port, login] :
         {std::tuple{"mail.example.com", "465", "ann"}, std::tuple{"mail.example.com", "587", "bob"},
          std::tuple{"smtp.example.com", "587", "ann"}})
        EXPECT_NE(DayCount::pathFor(host, port, login), path);
    EXPECT_FALSE(path.contains(QStringLiteral("ann")));

    const QString name = QFileInfo(path).fileName();
    dir.write(name,
              "skyvane-daycount 1\n" + stamp(midnight.addSecs(-1)) + stamp(midnight) + stamp(now.addSecs(-60))
                  + stamp(now.addSecs(3600)));
    DayCount count;
    ASSERT_TRUE(count.open(path, now)) << count.errorText().toStdString();
    EXPECT_EQ(count.sentToday(), 3);
    count.count();
    EXPECT_EQ(count.sentToday(), 4);
    count.close();
    ASSERT_TRUE(count.open(path, now));
    EXPECT_EQ(count.sentToday(), 4);
    count.close();

    // The next day nothing counts, and the file holds only what comes.
    ASSERT_TRUE(count.open(path, now.addDays(1)));
    EXPECT_EQ(count.sentToday(), 0);
    count.close();
    EXPECT_EQ(dir.read(name), "skyvane-daycount 1\n");
}

} // namespace
