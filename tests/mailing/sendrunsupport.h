#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class TCustomSmtpClient;
namespace testsupport {
class TlsSmtpd;
}

// What the send-run tests share: the scripted server's dialogue of the
// tests' message, and ways to look at and act in a run.
namespace sendrunsupport {

// The opening of a session with the sign-on name "tester.example".
QStringList session();
// The client's side of one transaction from sender@example.com with the
// subject "Greetings", the List-Unsubscribe header of a plain address
// and the body "Hello," / "this is the body.", up to and including its end
// line.
QStringList transaction(const QString& to);
// QUIT answered, then the connection closed.
QStringList quit();

// The texts of a log file's lines behind their time stamps.
QStringList logTexts(const QByteArray& log);
// A message's body: what follows its header block.
QByteArray messageBody(const QByteArray& message);

// The rows of the one report in folder, without their times (each checked
// to carry its zone); a line naming the reports when there is not one.
QStringList reportRows(const QString& folder);

// The server holds one message of the tests' own for each address, in
// order, from sender@example.com to that address alone: no message names
// another recipient.
void expectAMessageForEachAlone(const testsupport::TlsSmtpd& server, const QList<QByteArray>& addresses);

// Runs action from the event loop after the client has sent its n-th
// command line equal to command, while the run waits for the reply. An
// action that drops the connection waits delayMs first, so that the
// command has reached the server.
void whenSent(TCustomSmtpClient& client, const QString& command, int n, const std::function<void()>& action,
              int delayMs = 0);

} // namespace sendrunsupport
