#include "lists/subscriberextraction.h"

#include "lists/mailboxreader.h"
#include "mailbox/subscriberparsing.h"

#include <string_view>

void sortAddresses(TAddressList& addresses)
{
    // string_view compares its chars as unsigned values.
    addresses.sort([](QByteArrayView a, QByteArrayView b) {
        return std::string_view(a.data(), std::size_t(a.size())) < std::string_view(b.data(), std::size_t(b.size()));
    });
}

void removeDuplicates(TAddressList& addresses)
{
    // The previous text starts empty, so leading empty entries go too.
    QByteArrayView previous;
    addresses.keepIf([&](QByteArrayView entry) {
        if (entry == previous)
            return false;
        previous = entry;
        return true;
    });
}

qsizetype removeSuppressed(TAddressList& addresses, const Suppression& suppressed)
{
    if (suppressed.isEmpty())
        return 0;
    const qsizetype before = addresses.count();
    const textcodec::TextEncoding encoding = addresses.encoding();
    addresses.keepIf([&](QByteArrayView entry) { return !suppressed.contains(textcodec::decodeAs(entry, encoding)); });
    return before - addresses.count();
}

QString leftOutLine(qsizetype count)
{
    return QStringLiteral("Left out ") + QString::number(count) + QStringLiteral(" unsubscribed addresses");
}

void runExtraction(MailboxReader& mailbox, ExtractionWindow& window, const Suppression& unsubscribed, FramePacer pacer)
{
    window.displayRolling(QStringLiteral("Clear list"));
    window.clearAddressList();
    window.display(QStringLiteral("Reading EMail"));

    int read = 0;
    int found = 0;
    while (const std::optional<MailMessage> message = mailbox.next()) {
        ++read;
        if (!message->hasSubject()) {
            window.display(QStringLiteral("Subject not found"));
        } else {
            const QByteArray line = "Subject:" + message->subjectAsWritten().toUtf8();
            if (const auto address = subscriberAddress(std::string_view(line.constData(), std::size_t(line.size())))) {
                window.addressList().append(QByteArrayView(address->data(), qsizetype(address->size())));
                ++found;
            }
        }
        window.showProgress(read, found, mailbox.messageCount());
        if (pacer.due())
            window.processMessages();
    }

    // Nothing is processed from here to the end, so the rest of the report
    // reaches the display in one piece.
    TAddressList& addresses = window.addressList();
    window.display(QStringLiteral("Sort list"));
    sortAddresses(addresses);
    window.display(QStringLiteral("Remove duplicates"));
    removeDuplicates(addresses);
    if (const qsizetype leftOut = removeSuppressed(addresses, unsubscribed))
        window.display(leftOutLine(leftOut));
    window.display(QStringLiteral("Display list"));
    for (qsizetype i = 0; i < addresses.count(); ++i)
        window.display(addresses.text(i));
    window.display(QStringLiteral("Total : ") + QString::number(addresses.count()));
}
