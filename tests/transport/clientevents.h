#pragma once

#include "transport/customsmtpclient.h"

#include <QByteArrayList>
#include <QList>
#include <QStringList>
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

// An OnGetData handler that hands out lines, then ends the body.
TSmtpGetDataEvent bodyOf(const QByteArrayList& lines);
