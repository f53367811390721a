// Any bytes as the server's side of a whole session: OpenSession, SendMail
// and Quit over the in-memory socket, with or without STARTTLS and a login
// with a password or an OAuth 2.0 token (the socket may pretend a handshake held, so the steps after it run too).
// The client must not crash, and every request must end: once the input is
// used up and the server has closed the connection, nothing may still be
// waiting.
#include "tests/support/memorysocket.h"
#include "transport/smtpcli.h"

#include <QCoreApplication>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The requests of one session, in order, each started when the one before
// has completed.
enum class Next { OpenSession, SendMail, Quit, Finished };

// False when the client refused the request: nothing runs.
bool start(TSmtpCli& client, Next request)
{
    try {
        if (request == Next::OpenSession)
            client.OpenSession();
        else if (request == Next::SendMail)
            client.SendMail();
        else
            client.Quit();
        return true;
    } catch (const SmtpException&) {
        return false;
    }
}

const TSmtpSecurity Securities[] = {smtpSecurityNone, smtpStartTls, smtpTls, smtpSecurityNone};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv); // the client's completions are queued calls
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the session's kind.
    const std::uint8_t options = data[0];
    const char* stream = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = size - 1;

    auto* socket = new testsupport::MemorySocket;
    socket->tlsSucceeds = options & 4;
    TSmtpCli client(nullptr, std::unique_ptr<ClientSocket>(socket));
    client.Host = QStringLiteral("127.0.0.1");
    client.SignOn = QStringLiteral("client.test");
    client.FromName = QStringLiteral("a@test");
    client.RcptName = QStringList{QStringLiteral("b@test"), QStringLiteral("c@test")};
    client.HdrFrom = QStringLiteral("a@test");
    client.Security = Securities[options & 3];
    if (options & 8) {
        client.AuthUser = QStringLiteral("user");
        client.Password = QStringLiteral("secret");
        if (options & 16)
            client.OAuthToken = QStringLiteral("token");
    }
    const QByteArrayList body = {"Hello", ".", QByteArray(1023, '.'), ""};
    client.OnGetData = [&body](TCustomSmtpClient*, int lineNum, char* line, int maxLen, bool& more) {
        if (lineNum > body.size()) {
            more = false;
            return;
        }
        const QByteArray& text = body[lineNum - 1];
        const std::size_t count = std::min<std::size_t>(std::size_t(text.size()), std::size_t(maxLen));
        std::memcpy(line, text.constData(), count);
        line[count] = '\0';
    };
    int completions = 0;
    client.OnRequestDone = [&](TCustomSmtpClient*, TSmtpRequest, quint16) { ++completions; };

    // The input's lines (each up to its LF) are the server's writes, one a
    // round, handed over once everything the last one set off has run.
    Next next = Next::OpenSession;
    int started = 0;
    std::size_t at = 0;
    bool closed = false;
    for (int round = 0;; ++round) {
        if (round > 100000)
            std::abort(); // the session neither goes on nor ends
        socket->settle();
        if (client.State() == csReady && completions == started) {
            if (next == Next::Finished)
                break;
            started += start(client, next);
            next = Next(int(next) + 1);
        } else if (at < length) {
            const void* end = std::memchr(stream + at, '\n', length - at);
            const std::size_t line = end ? std::size_t(static_cast<const char*>(end) - (stream + at)) + 1 : length - at;
            socket->serverSends(QByteArray(stream + at, qsizetype(line)));
            at += line;
        } else if (!closed) {
            socket->serverCloses();
            closed = true;
        } else {
            std::abort(); // a request never completed, on a connection that is gone
        }
    }
    return 0;
}
