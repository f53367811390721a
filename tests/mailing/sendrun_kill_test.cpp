// A send run killed with SIGKILL at a point of one recipient's transaction,
// then run again to resume: what the journal held at the kill, what the
// resumed run asked and reported, and how many copies each recipient got.
// The run is sendrun_child in a process of its own; the server is in the
// test and kills it from the point where it falls silent.
#include "mailing/sendjournal.h"
#include "tests/mailing/checkpointsmtpserver.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace {

using Point = CheckpointSmtpServer::Point;

const QList<QByteArray> kAddresses = {"r1@example.com", "r2@example.com", "r3@example.com"};
const QByteArray kBodyRow = "The same row of the message body, again and again, to fill it.";

constexpr int kSmallBody = 2;
// Far more than the connection can hold past a silent server (its window
// and the client's send buffer), so that a run killed at the first line of
// a message cannot have sent the end of it.
constexpr int kLargeBody = 100'000; // 6.5 MB

// What the journal says of the recipient killed at.
enum class JournalSays { Nothing, Unknown, Delivered };

struct KillPoint {
    const char* id;
    Point point;
    int recipient; // from 1: the transaction the server falls silent in
    int bodyRows;
    JournalSays journal;
    qsizetype copies;    // of that recipient in the end
    const char* outcome; // its row in the resumed run's report
};

// gtest names a failing case by its point.
void PrintTo(const KillPoint& kill, std::ostream* os)
{
    *os << kill.id;
}

const KillPoint kKillPoints[] = {
    {"BeforeMailOfTheFirst", Point::MailFrom, 1, kSmallBody, JournalSays::Nothing, 1, "sent"},
    {"BeforeMail", Point::MailFrom, 2, kSmallBody, JournalSays::Nothing, 1, "sent"},
    {"AfterRcpt", Point::RcptAnswered, 2, kSmallBody, JournalSays::Nothing, 1, "sent"},
    {"InData", Point::InData, 2, kLargeBody, JournalSays::Nothing, 1, "sent"},
    // Between "." and the reply nobody can tell whether the server kept the
    // message: the resumed run skips the recipient, so it has one copy or none.
    {"AfterDataEndMessageKept", Point::DataEnded, 2, kSmallBody, JournalSays::Unknown, 1, "unknown"},
    {"AfterDataEndMessageLost", Point::DataEndedLost, 2, kSmallBody, JournalSays::Unknown, 0, "unknown"},
    {"AfterTheReply", Point::DataEndAnswered, 2, kSmallBody, JournalSays::Delivered, 1, "skipped"},
};

void startChild(QProcess& child, const testsupport::TempFolder& dir, const QString& port, int bodyRows)
{
    QStringList args = {dir.path(), QStringLiteral("127.0.0.1"), port, QString::number(bodyRows)};
    for (const QByteArray& address : kAddresses)
        args.append(QString::fromLatin1(address));
    child.start(QStringLiteral(SENDRUN_CHILD), args);
    ASSERT_TRUE(child.waitForStarted(10'000)) << child.errorString().toStdString();
}

// Turns the event loop, which the server needs, until the child has ended.
bool turnUntilFinished(QProcess& child, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (child.state() != QProcess::NotRunning && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return child.state() == QProcess::NotRunning;
}

QString journalPath(const testsupport::TempFolder& dir)
{
    const QStringList journals = QDir(dir.path()).entryList({QStringLiteral("*.journal")});
    return journals.size() == 1 ? dir.path(journals.first()) : QString();
}

EarlierRun journalNow(const testsupport::TempFolder& dir)
{
    QStringList addresses;
    for (const QByteArray& address : kAddresses)
        addresses.append(QString::fromLatin1(address));
    return SendJournal::read({journalPath(dir)}, addresses);
}

// Polls the journal until it has the recipient's delivery, at most 10 s.
void waitUntilJournalled(const testsupport::TempFolder& dir, const QString& address)
{
    const QDeadlineTimer deadline(10'000);
    while (journalNow(dir).stateOf(address) != EarlierRun::Delivered && !deadline.hasExpired())
        QThread::msleep(2);
}

QStringList sorted(QStringList addresses)
{
    addresses.sort();
    return addresses;
}

// Runs the child until the server falls silent at point in its
// transaction-th transaction from now, and kills it there; after the reply
// only once the journal has the delivery to recipient.
void runUntilKilled(CheckpointSmtpServer& server, const testsupport::TempFolder& dir, Point point, int transaction,
                    int bodyRows, const QString& recipient)
{
    QProcess child;
    server.stopAt(point, transaction, [&] {
        if (point == Point::DataEndAnswered)
            waitUntilJournalled(dir, recipient);
        child.kill();
    });
    startChild(child, dir, server.portText(), bodyRows);
    ASSERT_TRUE(turnUntilFinished(child, 60'000));
    ASSERT_TRUE(server.stopped()) << child.readAllStandardOutput().toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);
    if (point != Point::MailFrom) {
        EXPECT_EQ(server.stoppedRecipient(), recipient.toLatin1());
    }
}

// Runs the child to its end; output gets the lines it printed.
void runToEnd(const CheckpointSmtpServer& server, const testsupport::TempFolder& dir, int bodyRows, QStringList& output)
{
    QProcess child;
    startChild(child, dir, server.portText(), bodyRows);
    ASSERT_TRUE(turnUntilFinished(child, 60'000));
    output = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_EQ(child.exitStatus(), QProcess::NormalExit) << output.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(child.exitCode(), 0);
}

QStringList asked(const QStringList& output)
{
    return output.filter(QRegularExpression(QStringLiteral("^asked: ")));
}

QString resumeQuestion(qsizetype delivered)
{
    return QStringLiteral("asked: %1 recipients already received this message in an earlier run. Skip them?")
        .arg(delivered);
}

QString unknownQuestion(qsizetype unknown)
{
    return QStringLiteral("asked: %1 recipients may have received this message in an earlier run that ended "
                          "before the server answered. Skip them?")
        .arg(unknown);
}

// The rows of the report the run named, address and outcome only.
QStringList reportRows(const QStringList& output)
{
    const QString named = QStringLiteral("display: Report: ");
    const QStringList lines = output.filter(QRegularExpression(QLatin1Char('^') + named));
    if (lines.size() != 1)
        return {QStringLiteral("reports named: ") + lines.join(QLatin1Char(' '))};
    QFile file(lines.first().mid(named.size()));
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("no report at ") + file.fileName()};
    QStringList rows = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (QString& row : rows)
        row = row.section(QLatin1Char(','), 0, 1);
    return rows;
}

// Every stored copy is the whole message for its recipient alone.
void expectWholeMessages(const CheckpointSmtpServer& server, int bodyRows)
{
    for (const CheckpointSmtpServer::Message& message : server.messages()) {
        EXPECT_TRUE(message.content.contains("\r\nTo: " + message.recipient + "\r\n")) << message.recipient.constData();
        EXPECT_EQ(message.content.count(kBodyRow), bodyRows) << message.recipient.constData();
    }
}

class SendRunKilled : public ::testing::TestWithParam<KillPoint> {};

TEST_P(SendRunKilled, AResumedRunGivesEveryRecipientOneCopyExceptWhoseOutcomeIsUnknownWhichItReports)
{
    const KillPoint& kill = GetParam();
    const QString killedAt = QString::fromLatin1(kAddresses[kill.recipient - 1]);
    testsupport::TempFolder dir;
    CheckpointSmtpServer server;
    ASSERT_NO_FATAL_FAILURE(runUntilKilled(server, dir, kill.point, kill.recipient, kill.bodyRows, killedAt));

    // The journal at the kill: who was delivered before, and the recipient
    // killed at as the point allows.
    ASSERT_FALSE(journalPath(dir).isEmpty());
    const EarlierRun atKill = journalNow(dir);
    ASSERT_EQ(atKill.refusal, QString());
    QStringList delivered;
    for (int i = 0; i < kill.recipient - 1; ++i)
        delivered.append(QString::fromLatin1(kAddresses[i]));
    if (kill.journal == JournalSays::Delivered)
        delivered.append(killedAt);
    EXPECT_EQ(sorted(atKill.inState(EarlierRun::Delivered)), sorted(delivered));
    EXPECT_EQ(atKill.unknown, kill.journal == JournalSays::Unknown ? QStringList{killedAt} : QStringList{});

    QStringList output;
    ASSERT_NO_FATAL_FAILURE(runToEnd(server, dir, kill.bodyRows, output));

    // Every recipient has its whole message once, but the one whose outcome
    // was unknown, which has what the server kept.
    for (const QByteArray& address : kAddresses)
        EXPECT_EQ(server.copiesFor(address), address == killedAt.toLatin1() ? kill.copies : 1) << address.constData();
    expectWholeMessages(server, kill.bodyRows);

    QStringList questions = {QStringLiteral("asked: Are you connected to the Internet now?")};
    if (!delivered.isEmpty())
        questions.append(resumeQuestion(delivered.size()));
    if (kill.journal == JournalSays::Unknown)
        questions.append(unknownQuestion(1));
    EXPECT_EQ(asked(output), questions);
    EXPECT_EQ(output.contains(QStringLiteral("display: Outcome unknown: ") + killedAt),
              kill.journal == JournalSays::Unknown);

    QStringList rows = {QStringLiteral("address,outcome")};
    for (int i = 0; i < kAddresses.size(); ++i) {
        const char* outcome = i + 1 < kill.recipient ? "skipped" : i + 1 == kill.recipient ? kill.outcome : "sent";
        rows.append(QString::fromLatin1(kAddresses[i]) + QLatin1Char(',') + QLatin1String(outcome));
    }
    EXPECT_EQ(reportRows(output), rows);
}

INSTANTIATE_TEST_SUITE_P(KillPoints, SendRunKilled, ::testing::ValuesIn(kKillPoints),
                         [](const ::testing::TestParamInfo<KillPoint>& point) { return std::string(point.param.id); });

// A resumed run killed in turn: its journal goes on from the first run's,
// so that the next run knows what both left. An unknown outcome is asked
// once: the answer stands for the runs after.
TEST(SendRunKilledTwice, TheNextRunSkipsAndReportsWhatBothLeftUnknownAskingOnlyForTheNewOne)
{
    testsupport::TempFolder dir;
    CheckpointSmtpServer server;
    ASSERT_NO_FATAL_FAILURE(runUntilKilled(server, dir, Point::DataEnded, 2, kSmallBody, "r2@example.com"));
    // It skips r1 and r2 and ends after the end of r3's message.
    ASSERT_NO_FATAL_FAILURE(runUntilKilled(server, dir, Point::DataEnded, 1, kSmallBody, "r3@example.com"));
    EXPECT_EQ(journalNow(dir).unknown, QStringList{"r3@example.com"});
    EXPECT_EQ(sorted(journalNow(dir).inState(EarlierRun::Assumed)), QStringList{"r2@example.com"});

    QStringList output;
    ASSERT_NO_FATAL_FAILURE(runToEnd(server, dir, kSmallBody, output));
    for (const QByteArray& address : kAddresses)
        EXPECT_EQ(server.copiesFor(address), 1) << address.constData();
    expectWholeMessages(server, kSmallBody);
    EXPECT_EQ(asked(output),
              (QStringList{"asked: Are you connected to the Internet now?", resumeQuestion(1), unknownQuestion(1)}));
    EXPECT_EQ(
        reportRows(output),
        (QStringList{"address,outcome", "r1@example.com,skipped", "r2@example.com,unknown", "r3@example.com,unknown"}));
}

} // namespace
