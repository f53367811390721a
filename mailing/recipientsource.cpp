/*
 * Sets up an SMTP client for one recipient's message and, to show its source, runs that client
 * through a whole session over a CaptureSocket. recipientSource() fills the client with
 * putRecipientMessage(), adds the HTML part, opens the session and sends, and the socket's
 * callback stores the message data. Whether that callback ran decides between data and an error
 * text.
 */
#include "mailing/recipientsource.h"

#include "mailing/htmlbody.h"
#include "transport/capturesocket.h"
#include "transport/syncsmtpcli.h"

void putRecipientMessage(TSmtpCli& client, const QString& address, const RecipientMessage& message)
{
    client.RcptName = QStringList{address};
    client.HdrFrom = message.from;
    client.HdrTo = address;
    client.HdrSubject = message.subject;
    client.FromName = message.from;
    client.SetEmailFiles(message.attachments);
    // The client declares and encodes the rows.
    client.SetBodyRows(message.bodyRows);
}

QByteArray recipientHtml(const RecipientMessage& message, const QString& unsubscribeUrl)
{
    return message.markdown ? HtmlBody().htmlPart(message.markdownRows, message.subject, unsubscribeUrl) : QByteArray();
}

RecipientSource recipientSource(const QString& signOn, const QString& address, const RecipientMessage& message,
                                const QStringList& header, const QByteArray& html)
{
    RecipientSource source;
    bool taken = false;
    // The callback writes to source and taken by reference; both are declared before the client,
    // so they outlive it.
    TSyncSmtpCli client(nullptr, std::make_unique<CaptureSocket>([&](const CaptureSocket::Message& m) {
                            source.data = m.data;
                            taken = true;
                        }));
    client.Host = QStringLiteral("preview.invalid");
    client.Port = QStringLiteral("25");
    client.SignOn = signOn;
    client.OnProcessHeader = [&header](TCustomSmtpClient*, QStringList& lines) { lines += header; };
    try {
        putRecipientMessage(client, address, message);
        client.SetHtmlBody(html);
        if (client.OpenSessionSync()) {
            client.SendMail();
            client.WaitForCompletion();
        }
    } catch (const std::exception& e) {
        source.error = QString::fromUtf8(e.what());
    }
    // An exception's text takes precedence, then the client's own message; the fixed text makes
    // sure that a message not taken never comes back without a reason.
    if (!taken && source.error.isEmpty())
        source.error = client.ErrorMessage().isEmpty() ? QStringLiteral("the message could not be made")
                                                       : client.ErrorMessage();
    if (!taken)
        source.data.clear();
    client.Abort();
    return source;
}
