#pragma once

#include <QStringList>

class TCustomMbxHandler;

// Remove Unsubscribed, below any window: the addresses of the UNSUBSCRIBE
// requests of an open mailbox, read to its end in one walk (the parsing is
// in mailbox/subscriberparsing.h), each in the encoding its bytes are in.
QStringList unsubscribeRequests(TCustomMbxHandler& mbx);

// Adds the addresses to the suppression file of the data folder, which keeps
// them off every later list; AppError when it cannot be read or written.
void recordUnsubscribed(const QStringList& addresses);
