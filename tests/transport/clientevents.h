#pragma once

#include "tests/support/memorysocket.h"
#include "transport/customsmtpclient.h"

#include <QByteArrayList>
#include <QList>
#include <QStringList>
#include <memory>
#include <utility>

// Records what a client reports through its events, for one test.
struct ClientEvents {
    explicit ClientEvents(TCustomSmtpClient& client);

    QStringList display;
    QStringList commands;
    QStringList responses;
    QList<std::pair<TSmtpRequest, quint16>> done; // OnRequestDone, in order
    QList<TSmtpClientState> states;               // State at each OnStateChange
    QList<quint16> sessionClosed;

    // Turns the event loop until OnRequestDone has fired count times in all.
    bool waitForDone(int count = 1, int ms = 5000);
};

// Points a client at a server on 127.0.0.1 with the tests' usual names:
// EHLO client.test, MAIL FROM:<a@test>, RCPT TO:<b@test>.
void aim(TCustomSmtpClient& client, quint16 port);

// A client on the in-memory socket, aimed as aim() does, with its events
// recorded: the test is the server and decides every read.
struct MemoryClient {
    testsupport::MemorySocket* socket = new testsupport::MemorySocket; // the client owns it
    TCustomSmtpClient client{nullptr, std::unique_ptr<ClientSocket>(socket)};
    ClientEvents events{client};

    MemoryClient() { aim(client, 25); }

    // Each call is one read of the client; then everything it sets off runs.
    void serverSends(const QByteArray& bytes)
    {
        socket->serverSends(bytes);
        socket->settle();
    }
};

// An OnGetData handler that hands out lines, then ends the body.
TSmtpGetDataEvent bodyOf(const QByteArrayList& lines);
