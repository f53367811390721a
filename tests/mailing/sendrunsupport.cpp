/*
 * Builds the expected lines of a scripted SMTP dialogue and reads back what a run left behind: the
 * log, the messages a server holds and the CSV report. The dialogue lists join up as one session,
 * a transaction per recipient and one quit, with "C:" for the client's lines and "S:" for the
 * server's. whenSent is the one function that acts on a running client, by wrapping its OnCommand
 * handler.
 */
#include "sendrunsupport.h"

#include "tests/support/tlsservers.h"
#include "transport/customsmtpclient.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimer>
#include <gtest/gtest.h>

namespace sendrunsupport {

QStringList session()
{
    return {"S: 220 scripted ready", "C: EHLO tester.example", "S: 250 hello"};
}

QStringList transaction(const QString& to)
{
    // The list stops at the client's end line with no "S:" entry after it, so the reply to the
    // message is left to the caller.
    return {"C: MAIL FROM:<sender@example.com>",
            "S: 250 ok",
            "C: RCPT TO:<" + to + ">",
            "S: 250 ok",
            "C: DATA",
            "S: 354 go ahead",
            "C: From: sender@example.com",
            "C: To: " + to,
            "C: Subject: Greetings",
            "C: Mime-Version: 1.0",
            "C: Content-Type: *",
            "C: Content-Transfer-Encoding: 7bit",
            "C: Date: *",
            "C: Message-ID: *",
            "C: List-Unsubscribe:",
            "C:  <mailto:sender@example.com?subject=UNSUBSCRIBE%20" + to + ">",
            "C: ",
            "C: Hello,",
            "C: this is the body.",
            "C: ."};
}

QStringList quit()
{
    return {"C: QUIT", "S: 221 bye", "X"};
}

QStringList logTexts(const QByteArray& log)
{
    QStringList texts = QString::fromLatin1(log).split(QStringLiteral("\r\n"));
    // Splitting even an empty log yields one element, so there is one to remove. The log must end
    // in CR LF, or its last text is dropped here.
    texts.removeLast(); // after the last line end
    for (QString& t : texts)
        t.remove(0, 20); // "yyyy/mm/dd hh:nn:ss "
    return texts;
}

QByteArray messageBody(const QByteArray& message)
{
    // The first blank line ends the header block, so later blank lines stay in the body. The
    // message must contain one.
    return message.mid(message.indexOf("\r\n\r\n") + 4);
}

void expectAMessageForEachAlone(const testsupport::TlsSmtpd& server, const QList<QByteArray>& addresses)
{
    const QList<QByteArray> messages = server.messages();
    const QList<testsupport::TlsSmtpd::Envelope> envelopes = server.envelopes();
    // The sizes are asserted before the loop indexes both lists. A failed ASSERT leaves only this
    // function; the calling test goes on.
    ASSERT_EQ(messages.size(), addresses.size());
    ASSERT_EQ(envelopes.size(), addresses.size());
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        EXPECT_EQ(envelopes[i].mailFrom, "sender@example.com");
        EXPECT_EQ(envelopes[i].rcptTo, QList<QByteArray>{addresses[i]});
        const std::string message = messages[i].toStdString();
        EXPECT_TRUE(messages[i].contains("\r\nTo: " + addresses[i] + "\r\n")) << message;
        EXPECT_TRUE(messages[i].contains("\r\nSubject: Greetings\r\n")) << message;
        for (qsizetype other = 0; other < addresses.size(); ++other)
            EXPECT_FALSE(other != i && messages[i].contains(addresses[other])) << message;
        EXPECT_EQ(messageBody(messages[i]), "Hello,\r\nthis is the body.\r\n");
    }
}

void whenSent(TCustomSmtpClient& client, const QString& command, int n, const std::function<void()>& action,
              int delayMs)
{
    // The capture copies the handler in place before the assignment replaces it, so several calls
    // on one client stack up and each keeps its own count. That earlier handler is called
    // unchecked, so it must be set. With the client as the timer's context, the action is dropped
    // if the client is destroyed first.
    client.OnCommand = [&client, previous = client.OnCommand, command, n, action, delayMs,
                        seen = 0](TCustomSmtpClient* sender, const QString& msg) mutable {
        previous(sender, msg);
        // The count rises only on a matching command and equals n once, so the action is scheduled
        // a single time; n counts from 1.
        if (msg == command && ++seen == n)
            QTimer::singleShot(delayMs, &client, action);
    };
}

// The report's rows without their times.
QStringList reportRows(const QString& folder)
{
    const QStringList reports = QDir(folder).entryList({QStringLiteral("*.csv")});
    if (reports.size() != 1)
        return {QStringLiteral("reports: ") + reports.join(QLatin1Char(' '))};
    QFile file(folder + QLatin1Char('/') + reports.first());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList rows = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Every time carries its zone; the enhanced status follows it.
    static const QRegularExpression time(
        QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d(Z|[+-]\\d\\d:\\d\\d)$"));
    // Row 0 holds no time and is returned as it stands.
    for (qsizetype i = 1; i < rows.size(); ++i) {
        EXPECT_TRUE(time.match(rows[i].section(QLatin1Char(','), -2, -2)).hasMatch()) << rows[i].toStdString();
        // Fields are counted from the end, so commas in earlier fields do no harm: "a,b,TIME,X"
        // becomes "a,b" plus "," plus "X".
        rows[i] = rows[i].section(QLatin1Char(','), 0, -3) + QLatin1Char(',') + rows[i].section(QLatin1Char(','), -1);
    }
    return rows;
}

} // namespace sendrunsupport
