#pragma once

#include "mailing/recipientmessage.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class TSmtpCli;

// Puts one recipient's message into the client, as each transaction of a
// send run, the preview and the test send have it: the recipient in the
// envelope and the To header, the sender, the subject, the rows and the
// files. The List-Unsubscribe lines are added by OnProcessHeader.
void putRecipientMessage(TSmtpCli& client, const QString& address, const RecipientMessage& message);

// A Markdown message's HTML part (UTF-8) as the run makes it, with the
// visible unsubscribe link to unsubscribeUrl when it is set; empty for a
// plain-text message.
QByteArray recipientHtml(const RecipientMessage& message, const QString& unsubscribeUrl);

// The exact bytes the recipient's message goes out as after DATA (the
// dot-stuffing undone), made by the client itself against a server in
// memory that offers 8BITMIME, as a dry run makes them; header holds the
// lines a run adds (List-Unsubscribe), html the HTML part of a Markdown
// message (empty for a plain one). Date and Message-ID are those of
// this moment. When the client will not make the message, error says why
// and data is empty.
struct RecipientSource {
    QByteArray data;
    QString error;
};
RecipientSource recipientSource(const QString& signOn, const QString& address, const RecipientMessage& message,
                                const QStringList& header, const QByteArray& html);
