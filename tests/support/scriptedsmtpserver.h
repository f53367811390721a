#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace testsupport {

// A loopback SMTP server for what real servers won't do. It runs in the
// test's thread, so it plays while the test turns the event loop (a
// synchronous client call does). It works in one of two ways:
//
// From a table of replies (Script): every client gets the greeting, then
// one reply per command line by its verb, in any order; for holding back
// STARTTLS in an EHLO reply, or dropping the connection in the middle of the
// TLS handshake.
//
// From a dialogue (QStringList), played line by line to one client at a
// time: a client that connects while another is connected waits until that
// one has gone, and then the dialogue goes on with it where it stood (so a
// dialogue can cover several sessions one after the other):
//
//   S: text   send text and CR LF
//   R: text   send text as raw bytes, nothing added; \r \n \0 \\ and \xHH
//             stand for those bytes; each R: line is a write of its own
//   C: text   the client's next line must be text; a text ending in "*"
//             matches any line that starts with what comes before the "*"
//   W: ms     wait so many milliseconds (so that the next bytes arrive in a
//             read of their own)
//   X         close the connection
//   D         the client must close the connection now
//
// After the last line the connection stays open and the server says
// nothing more. A failed expectation closes the connection and stops the
// dialogue. Every such test should end with EXPECT_TRUE(server.finished())
// << server.failure().
class ScriptedSmtpServer : public QObject {
public:
    struct Script {
        QByteArray greeting;                   // sent on connect; empty sends nothing
        QHash<QByteArray, QByteArray> replies; // by command verb; lines joined by "\r\n"
        // As soon as the client's first TLS record arrives, answer with the
        // start of a record and close the connection.
        bool dropInHandshake = false;
    };

    explicit ScriptedSmtpServer(Script script);
    explicit ScriptedSmtpServer(const QStringList& dialogue);

    quint16 port() const { return m_server.serverPort(); }
    QString portText() const { return QString::number(port()); }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    // Everything the clients sent, in order.
    QByteArray received() const { return m_received; }

    // Every line of the dialogue ran and every expectation held.
    bool finished() const { return m_next >= m_dialogue.size() && m_failure.isEmpty(); }
    // The first failed expectation, or the line the dialogue waits at.
    QString failure() const;
    // Turns the event loop until the dialogue is finished or failed, at most ms.
    bool waitForFinished(int ms = 5000);

private:
    void listen();
    void acceptForTable();
    void answerFromTable(QTcpSocket* socket, QByteArray& pending);

    void acceptForDialogue();
    void readClient();
    void clientGone();
    void play();
    void playLines();
    void fail(const QString& why);

    QTcpServer m_server;
    QByteArray m_received;

    Script m_script;

    QStringList m_dialogue;
    QPointer<QTcpSocket> m_client;
    qsizetype m_next = 0; // the dialogue line to play next
    QByteArray m_pending; // received bytes not yet matched
    bool m_clientClosed = false;
    bool m_waiting = false; // a W: line is running
    bool m_playing = false;
    QString m_failure;
};

// A text with \r, \n, \0, \\ and \xHH turned into the bytes they stand for.
QByteArray unescape(const QString& text);

} // namespace testsupport
