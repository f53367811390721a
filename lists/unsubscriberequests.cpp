#include "lists/unsubscriberequests.h"

#include "lists/suppression.h"
#include "mailbox/mbxhandler.h"
#include "mailbox/subscriberparsing.h"
#include "platform/textcodec.h"

#include <QDate>

QStringList unsubscribeRequests(TCustomMbxHandler& mbx)
{
    MessageLineList lines;
    QStringList addresses;
    while (!mbx.EndOfMailbox()) {
        if (const auto& address = lookUpUnsubscriber(mbx.MessageText(), lines).address) {
            const QByteArrayView bytes(address->data(), qsizetype(address->size()));
            addresses.append(textcodec::decodeAs(bytes, textcodec::encodingOf(bytes)));
        }
        mbx.NextMessage();
    }
    return addresses;
}

void recordUnsubscribed(const QStringList& addresses)
{
    Suppression kept = Suppression::read();
    kept.add(addresses, Suppression::kUnsubscribed, QDate::currentDate().toString(Qt::ISODate));
    kept.write();
}
