#pragma once

#include "mailing/recipientmessage.h"

#include <QString>
#include <QStringList>

class TSyncSmtpCli;

// Send Test: one recipient's message, with "[Test] " before its subject,
// to the address given, in a session of its own with the client as set up.
// Nothing of it goes into a journal, a report or the day's count. Returns
// the outcome as a box says it, with the server's reply.
QString SendTestMessage(TSyncSmtpCli& client, const QString& address, RecipientMessage message,
                        const QStringList& header);
