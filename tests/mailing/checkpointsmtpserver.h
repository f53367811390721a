#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <functional>

// A loopback SMTP server that keeps every message it takes, and that falls
// silent at one chosen point of one transaction: there it runs a handler
// (from which a test kills its client) and neither reads from nor answers
// that connection again. Connections after it are served in full. It runs
// in the test's thread, so it plays while the test turns the event loop.
class CheckpointSmtpServer : public QObject {
public:
    enum class Point {
        MailFrom,        // MAIL FROM arrived, unanswered
        RcptAnswered,    // RCPT TO answered 250
        InData,          // the first line of the message arrived, not its end
        DataEnded,       // "." arrived and the message is kept, unanswered
        DataEndedLost,   // "." arrived and the message is dropped, unanswered
        DataEndAnswered, // the message is kept and "." answered 250
    };
    struct Message {
        QByteArray recipient;
        QByteArray content; // dot-stuffing undone, CR LF line ends
    };

    CheckpointSmtpServer();

    QString portText() const { return QString::number(m_server.serverPort()); }
    // Falls silent at point in the server's transaction-th transaction
    // from now (counting MAIL FROM commands from 1), once, after running
    // reached.
    void stopAt(Point point, int transaction, std::function<void()> reached);
    bool stopped() const { return m_stopped; }
    // The recipient of the transaction it fell silent in; empty before RCPT.
    QByteArray stoppedRecipient() const { return m_stoppedRecipient; }

    const QList<Message>& messages() const { return m_messages; }
    qsizetype copiesFor(const QByteArray& recipient) const;

private:
    struct Session;
    void accept();
    void serve(Session& session);
    void command(Session& session, const QByteArray& line);
    void dataLine(Session& session, const QByteArray& line);
    bool at(Point point) const;
    void stop(Session& session);

    QTcpServer m_server;
    QList<Message> m_messages;
    int m_transactions = 0;
    Point m_point = Point::MailFrom;
    int m_stopTransaction = 0; // 0: never falls silent
    std::function<void()> m_reached;
    bool m_stopped = false;
    QByteArray m_stoppedRecipient;
};
