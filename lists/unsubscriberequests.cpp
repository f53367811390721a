#include "lists/unsubscriberequests.h"

#include "lists/mailboxreader.h"
#include "lists/suppression.h"
#include "platform/addrspec.h"

#include <QDate>
#include <algorithm>

namespace {

constexpr QLatin1StringView RequestWord("UNSUBSCRIBE");
constexpr QLatin1StringView ReplyPrefixes[] = {QLatin1StringView("Re:"), QLatin1StringView("AW:"),
                                               QLatin1StringView("Fwd:")};

QStringView withoutLeadingSpace(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    return text.sliced(i);
}

QStringView withoutReplyPrefixes(QStringView subject)
{
    for (subject = withoutLeadingSpace(subject);;) {
        const auto prefix = std::find_if(std::begin(ReplyPrefixes), std::end(ReplyPrefixes), [&](QLatin1StringView p) {
            return subject.startsWith(p, Qt::CaseInsensitive);
        });
        if (prefix == std::end(ReplyPrefixes))
            return subject;
        subject = withoutLeadingSpace(subject.sliced(prefix->size()));
    }
}

// The next blank-separated word of text, which loses it; empty at the end.
QStringView takeWord(QStringView& text)
{
    text = withoutLeadingSpace(text);
    qsizetype end = 0;
    while (end < text.size() && !text[end].isSpace())
        ++end;
    const QStringView word = text.first(end);
    text = text.sliced(end);
    return word;
}

// The address a word may be: the text in its angle brackets when it has
// them, without a "mailto:" and the punctuation of a sentence around it.
QString candidateIn(QStringView word)
{
    const qsizetype open = word.indexOf(QLatin1Char('<'));
    if (open >= 0) {
        const qsizetype close = word.indexOf(QLatin1Char('>'), open + 1);
        word = word.sliced(open + 1, (close < 0 ? word.size() : close) - open - 1);
    }
    if (word.startsWith(QLatin1StringView("mailto:"), Qt::CaseInsensitive))
        word = word.sliced(7);
    while (!word.isEmpty() && QStringView(u"([\"'").contains(word.front()))
        word = word.sliced(1);
    while (!word.isEmpty() && QStringView(u".,;:!?)]\"'").contains(word.back()))
        word.chop(1);
    return word.toString();
}

} // namespace

std::optional<QString> subjectUnsubscribeAddress(QStringView subject)
{
    QStringView rest = withoutReplyPrefixes(subject);
    if (takeWord(rest).compare(RequestWord, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    for (QStringView word = takeWord(rest); !word.isEmpty(); word = takeWord(rest)) {
        const QString candidate = candidateIn(word);
        if (addrspec::isAddrSpec(candidate))
            return candidate;
    }
    return QString();
}

std::optional<QString> unsubscribeAddress(const MailMessage& message)
{
    std::optional<QString> address = subjectUnsubscribeAddress(message.subject());
    if (address && address->isEmpty()) {
        const QString from = message.from();
        if (addrspec::isAddrSpec(from))
            address = from;
    }
    return address;
}

UnsubscribeRequests unsubscribeRequests(MailboxReader& mailbox)
{
    UnsubscribeRequests requests;
    while (const std::optional<MailMessage> message = mailbox.next()) {
        if (const std::optional<QString> address = unsubscribeAddress(*message)) {
            if (address->isEmpty())
                ++requests.withoutAddress;
            else
                requests.addresses.append(*address);
        }
    }
    return requests;
}

QString withoutAddressLine(int count)
{
    return QString::number(count) + QStringLiteral(" requests without an address, not used");
}

void recordUnsubscribed(const QStringList& addresses)
{
    Suppression kept = Suppression::read();
    kept.add(addresses, Suppression::kUnsubscribed, QDate::currentDate().toString(Qt::ISODate));
    kept.write();
}
