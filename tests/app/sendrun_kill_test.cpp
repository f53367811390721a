// A send run killed with SIGKILL at a point of one recipient's transaction,
// then run again to resume: what the journal held at the kill, what the
// resumed run asked and reported, and how many copies each recipient got.
// The run is sendrun_child in a process of its own; the server is in the
// test and kills it from the point where it falls silent.
#include "app/sendjournal.h"
#include "tests/app/checkpointsmtpserver.h"
#include "tests/support/testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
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
    return SendJournal::read(journalPath(dir), QDate::currentDate());
}

// Polls the journal until it has the recipient's delivery, at most 10 s.
void waitUntilJournalled(const testsupport::TempFolder& dir, const QString& address)
{
    const QDeadlineTimer deadline(10'000);
    while (!journalNow(dir).delivered.contains(address) && !deadline.hasExpired())
        QThread::msleep(2);
}

QStringList sorted(const QSet<QString>& addresses)
{
    QStringList list(addresses.cbegin(), addresses.cend());
    list.sort();
    return list;
}

// The report's rows, address and outcome only.
QStringList reportRows(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("no report at ") + path};
    QStringList rows = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (QString& row : rows)
        row = row.section(QLatin1Char(','), 0, 1);
    return rows;
}

class SendRunKilled : public ::testing::TestWithParam<KillPoint> {};

TEST_P(SendRunKilled, AResumedRunGivesEveryRecipientOneCopyExceptWhoseOutcomeIsUnknownWhichItReports)
{
    const KillPoint& kill = GetParam();
    const QString killedAt = QString::fromLatin1(kAddresses[kill.recipient - 1]);
    testsupport::TempFolder dir;
    CheckpointSmtpServer server;
    QProcess first;
    server.stopAt(kill.point, kill.recipient, [&] {
        // After the reply, once the run has taken it.
        if (kill.journal == JournalSays::Delivered)
            waitUntilJournalled(dir, killedAt);
        first.kill();
    });
    startChild(first, dir, server.portText(), kill.bodyRows);
    ASSERT_TRUE(turnUntilFinished(first, 60'000));
    ASSERT_TRUE(server.stopped()) << first.readAllStandardOutput().toStdString();
    EXPECT_EQ(first.exitStatus(), QProcess::CrashExit);
    if (kill.point != Point::MailFrom) {
        EXPECT_EQ(server.stoppedRecipient(), killedAt.toLatin1());
    }

    // The journal at the kill: who was delivered before, and the recipient
    // killed at as the point allows.
    const EarlierRun atKill = journalNow(dir);
    ASSERT_TRUE(atKill.found);
    QSet<QString> delivered;
    for (int i = 0; i < kill.recipient - 1; ++i)
        delivered.insert(QString::fromLatin1(kAddresses[i]));
    if (kill.journal == JournalSays::Delivered)
        delivered.insert(killedAt);
    EXPECT_EQ(sorted(atKill.delivered), sorted(delivered));
    EXPECT_EQ(atKill.unknown, kill.journal == JournalSays::Unknown ? QStringList{killedAt} : QStringList{});

    QProcess resumed;
    startChild(resumed, dir, server.portText(), kill.bodyRows);
    ASSERT_TRUE(turnUntilFinished(resumed, 60'000));
    const QStringList output = QString::fromUtf8(resumed.readAllStandardOutput()).split(QLatin1Char('\n'));
    ASSERT_EQ(resumed.exitStatus(), QProcess::NormalExit) << output.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(resumed.exitCode(), 0);

    // Every recipient has its whole message once, but the one whose outcome
    // was unknown, which has what the server kept.
    for (const QByteArray& address : kAddresses)
        EXPECT_EQ(server.copiesFor(address), address == killedAt.toLatin1() ? kill.copies : 1) << address.constData();
    for (const CheckpointSmtpServer::Message& message : server.messages()) {
        EXPECT_TRUE(message.content.contains("\r\nTo: " + message.recipient + "\r\n")) << message.recipient.constData();
        EXPECT_EQ(message.content.count(kBodyRow), kill.bodyRows) << message.recipient.constData();
    }

    QStringList asked = {QStringLiteral("asked: Are you connected to the Internet now?")};
    if (!delivered.isEmpty())
        asked.append(QStringLiteral("asked: %1 recipients already received this message in an earlier run. Skip them?")
                         .arg(delivered.size()));
    if (kill.journal == JournalSays::Unknown)
        asked.append(QStringLiteral("asked: 1 recipients may have received this message in an earlier run that "
                                    "ended before the server answered. Skip them?"));
    EXPECT_EQ(output.filter(QRegularExpression(QStringLiteral("^asked: "))), asked);
    EXPECT_EQ(output.contains(QStringLiteral("display: Outcome unknown: ") + killedAt),
              kill.journal == JournalSays::Unknown);

    const QStringList reportLines = output.filter(QRegularExpression(QStringLiteral("^display: Report: ")));
    ASSERT_EQ(reportLines.size(), 1) << output.join(QLatin1Char('\n')).toStdString();
    QStringList rows = {QStringLiteral("address,outcome")};
    for (int i = 0; i < kAddresses.size(); ++i) {
        const char* outcome = i + 1 < kill.recipient ? "skipped" : i + 1 == kill.recipient ? kill.outcome : "sent";
        rows.append(QString::fromLatin1(kAddresses[i]) + QLatin1Char(',') + QLatin1String(outcome));
    }
    EXPECT_EQ(reportRows(reportLines.first().mid(int(qstrlen("display: Report: ")))), rows);
}

INSTANTIATE_TEST_SUITE_P(KillPoints, SendRunKilled, ::testing::ValuesIn(kKillPoints),
                         [](const ::testing::TestParamInfo<KillPoint>& info) { return std::string(info.param.id); });

} // namespace
