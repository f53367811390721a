#include "clientevents.h"

#include <QtTest/QTest>
#include <algorithm>
#include <cstring>

ClientEvents::ClientEvents(TCustomSmtpClient& client)
{
    client.OnDisplay = [this](TCustomSmtpClient*, const QString& msg) { display << msg; };
    client.OnCommand = [this](TCustomSmtpClient*, const QString& msg) { commands << msg; };
    client.OnResponse = [this](TCustomSmtpClient*, const QString& msg) { responses << msg; };
    client.OnRequestDone = [this](TCustomSmtpClient*, TSmtpRequest kind, quint16 error) { done.append({kind, error}); };
    client.OnStateChange = [this](TCustomSmtpClient* sender) { states << sender->State(); };
    client.OnSessionClosed = [this](TCustomSmtpClient*, quint16 error) { sessionClosed << error; };
}

bool ClientEvents::waitForDone(int count, int ms)
{
    // The count runs from the recorder's construction, so after one finished request the next is
    // awaited with 2.
    return QTest::qWaitFor([&] { return done.size() >= count; }, ms);
}

void aim(TCustomSmtpClient& client, quint16 port)
{
    client.Host = QStringLiteral("127.0.0.1");
    client.Port = QString::number(port);
    client.SignOn = QStringLiteral("client.test");
    client.FromName = QStringLiteral("a@test");
    client.RcptName = QStringList{QStringLiteral("b@test")};
}

TSmtpGetDataEvent bodyOf(const QByteArrayList& lines)
{
    return [lines](TCustomSmtpClient*, int lineNum, char* msgLine, int maxLen, bool& more) {
        // Line numbers start at 1.
        if (lineNum > lines.size()) {
            more = false;
            return;
        }
        const QByteArray& line = lines[lineNum - 1];
        // The terminating NUL goes in after up to maxLen bytes, so the buffer must have room for
        // maxLen + 1.
        const qsizetype length = std::min<qsizetype>(line.size(), maxLen);
        std::memcpy(msgLine, line.constData(), size_t(length));
        msgLine[length] = '\0';
    };
}
