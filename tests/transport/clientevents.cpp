#include "clientevents.h"

#include <QtTest/QTest>

ClientEvents::ClientEvents(TCustomSmtpClient& client)
{
    client.OnDisplay = [this](TCustomSmtpClient*, const QString& msg) { display << msg; };
    client.OnCommand = [this](TCustomSmtpClient*, const QString& msg) { commands << msg; };
    client.OnResponse = [this](TCustomSmtpClient*, const QString& msg) { responses << msg; };
    client.OnRequestDone = [this](TCustomSmtpClient*, TSmtpRequest kind, quint16 error) {
        done.append({kind, error});
    };
    client.OnStateChange = [this](TCustomSmtpClient* sender) { states << sender->State(); };
    client.OnSessionClosed = [this](TCustomSmtpClient*, quint16 error) { sessionClosed << error; };
}

bool ClientEvents::waitForDone(int count, int ms)
{
    return QTest::qWaitFor([&] { return done.size() >= count; }, ms);
}
