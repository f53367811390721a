#pragma once

#include "mailing/listunsubscribe.h"
#include "mailing/recipientmessage.h"

#include <QString>
#include <QStringList>
#include <functional>

class TSyncSmtpCli;

// Send Test: one recipient's message, with "[Test] " before its subject,
// to the address given with its List-Unsubscribe lines (and a Markdown
// message's HTML part its unsubscribe link), in a session of its own with the client as set up.
// Nothing of it goes into a journal, a report or the day's count. Returns
// the outcome as a box says it, with the server's reply. When the server
// refuses the sign-in, renewToken may put a fresh token into the client for
// one more try, as in the setup window's Test.
QString SendTestMessage(TSyncSmtpCli& client, const QString& address, RecipientMessage message,
                        const listunsubscribe::Header& unsubscribe, const std::function<bool()>& renewToken = {});
