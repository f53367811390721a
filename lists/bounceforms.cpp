/*
 * Picks recipients, status codes and the kind of failure out of the text of delivery reports.
 * deliveryStatus() reads the form made for programs, blocks of named fields, while textForm()
 * walks the lines of a notice written for people and remembers which recipient the following lines
 * belong to. Both produce Recipient values, which kindOf() judges by action, wording and status
 * code, with a fallback supplied by its caller. An address has to pass addrspec::isAddrSpec() to
 * be taken; otherwise the helpers return an empty string.
 */
#include "lists/bounceforms.h"

#include "platform/addrspec.h"
#include "platform/fileio.h"

#include <QRegularExpression>
#include <QUrl>
#include <array>

namespace bounces::forms {

namespace {

// A field of a header block, its folded lines joined.
struct Field {
    QString name; // in lower case
    QString value;
};

// The blocks of a delivery-status body, split at blank lines.
QList<QList<Field>> fieldBlocks(QStringView body)
{
    // Starting with one empty block keeps back() valid throughout. A new block is opened only
    // after one that holds a field, so several blank lines in a row split just once.
    QList<QList<Field>> blocks(1);
    fileio::forEachLine(body, [&](QStringView line) {
        if (line.trimmed().isEmpty()) {
            if (!blocks.back().isEmpty())
                blocks.append(QList<Field>());
            return;
        }
        // front() needs a character, which the blank-line test above guarantees. An indented line
        // at the start of a block has no field to continue and is read as a field itself.
        if ((line.front() == QLatin1Char(' ') || line.front() == QLatin1Char('\t')) && !blocks.back().isEmpty()) {
            blocks.back().back().value += QLatin1Char(' ') + line.trimmed().toString();
            return;
        }
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // A line without a colon, or with nothing before it, names no field and is dropped.
        if (colon <= 0)
            return;
        blocks.back().append(
            {line.left(colon).trimmed().toString().toLower(), line.mid(colon + 1).trimmed().toString()});
    });
    // A body that ends in blank lines leaves an empty block behind, and an empty body has nothing
    // but that one.
    if (blocks.back().isEmpty())
        blocks.removeLast();
    return blocks;
}

QString fieldValue(const QList<Field>& block, QLatin1StringView name)
{
    // The first field of that name wins. Names were lowered when the blocks were built, so the
    // name asked for must be in lower case.
    for (const Field& field : block)
        if (field.name == name)
            return field.value;
    return {};
}

// "rfc822; <a@example.com>" → "a@example.com" when it is an addr-spec.
QString typedAddress(const QString& value)
{
    const qsizetype semicolon = value.indexOf(QLatin1Char(';'));
    // The part before the semicolon is the address type. A value of another type, or with no type
    // at all, gives an empty string.
    if (semicolon < 0 || !value.left(semicolon).trimmed().startsWith(QLatin1String("rfc822"), Qt::CaseInsensitive))
        return {};
    QString address = value.mid(semicolon + 1).trimmed();
    if (address.startsWith(QLatin1Char('<')) && address.endsWith(QLatin1Char('>')))
        address = address.mid(1, address.size() - 2).trimmed();
    return addrspec::isAddrSpec(address) ? address : QString();
}

// "smtp; 550 5.1.1 …" → "550 5.1.1 …".
QString withoutType(const QString& value)
{
    const qsizetype semicolon = value.indexOf(QLatin1Char(';'));
    // Only a semicolon among the first 16 characters is taken to end a type. In "550 mailbox
    // unavailable; try later" it stands at index 23, so the value is kept whole.
    return semicolon >= 0 && semicolon < 16 ? value.mid(semicolon + 1).trimmed() : value;
}

// An address written alone, as the forms write it: bare, in angle brackets
// or single quotes, with a colon after it.
QString addressToken(QStringView token)
{
    QStringView t = token.trimmed();
    while (t.endsWith(QLatin1Char(':')) || t.endsWith(QLatin1Char('.')) || t.endsWith(QLatin1Char(',')))
        t.chop(1);
    // Exchange: "a@example.com<mailto:a@example.com>"
    if (const qsizetype mailto = t.indexOf(QLatin1String("<mailto:")); mailto > 0)
        t = t.left(mailto);
    // The size test protects front() and back() from an empty view, and keeps a lone quote from
    // counting as both the opening and the closing one.
    if (t.size() >= 2
        && ((t.front() == QLatin1Char('<') && t.back() == QLatin1Char('>'))
            || (t.front() == QLatin1Char('\'') && t.back() == QLatin1Char('\''))))
        t = t.mid(1, t.size() - 2);
    const QString address = t.toString();
    return addrspec::isAddrSpec(address) ? address : QString();
}

bool containsAny(const QString& lowerText, std::initializer_list<QLatin1StringView> phrases)
{
    for (const QLatin1StringView phrase : phrases)
        if (lowerText.contains(phrase))
            return true;
    return false;
}

// The lines that lead the indented addresses of Exim, Sendmail, Gmail and
// Exchange (in lower case, as a line ends or starts).
constexpr std::array kLeadLines{
    QLatin1StringView("address(es) failed:"),
    QLatin1StringView("not yet been delivered is:"),
    QLatin1StringView("not yet been delivered are:"),
    QLatin1StringView("following recipient failed permanently:"),
    QLatin1StringView("following recipient has been delayed:"),
    QLatin1StringView("following recipient(s) cannot be reached:"),
    QLatin1StringView("following recipient(s) could not be reached:"),
    QLatin1StringView("delivery has failed to these recipients or groups:"),
    QLatin1StringView("addresses had permanent fatal errors"),
    QLatin1StringView("addresses had transient non-fatal errors"),
    QLatin1StringView("unable to deliver your message to the following address"),
    QLatin1StringView("did not reach the following recipient(s):"),
    QLatin1StringView("list of recipients:"),
    QLatin1StringView("delivery to the following recipients failed"),
    QLatin1StringView("did not receive a copy of your message:"),
};

bool isLeadLine(const QString& lowerLine)
{
    // The lead may stand anywhere in the line, so words before or after it do no harm. The caller
    // lowers the line, as the phrases are in lower case.
    for (const QLatin1StringView lead : kLeadLines)
        if (lowerLine.contains(lead))
            return true;
    return false;
}

// "<a@example.com>:" and "<a@example.com>: reason" at the start of a line
// (qmail, Postfix without a report, Yahoo); the address and the rest.
std::optional<std::pair<QString, QString>> angleLine(QStringView line)
{
    if (!line.startsWith(QLatin1Char('<')))
        return std::nullopt;
    const qsizetype close = line.indexOf(QLatin1Char('>'));
    if (close < 0 || (close + 1 < line.size() && line[close + 1] != QLatin1Char(':')))
        return std::nullopt;
    const QString address = addressToken(line.left(close + 1));
    if (address.isEmpty())
        return std::nullopt;
    // Skips the ">" and the colon. When the line ends at the ">", this position lies past the end
    // and the rest comes out empty.
    return std::pair{address, line.mid(close + 2).trimmed().toString()};
}

// The lines that name one address after a label of their own: DragonFly's,
// the Messaging Server's (PMDF), au one net's.
constexpr std::array kLabelLines{
    QLatin1StringView("There was an error delivering your mail to "),
    QLatin1StringView("Recipient address: "),
    QLatin1StringView("Could not be delivered to: "),
    QLatin1StringView("Did not reach the following recipient: "),
    QLatin1StringView("Intended recipient: "),
};

QString labelledAddress(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    for (const QLatin1StringView label : kLabelLines)
        if (trimmed.startsWith(label, Qt::CaseInsensitive))
            return addressToken(trimmed.mid(label.size()).trimmed().toString().section(QLatin1Char(' '), 0, 0));
    return {};
}

std::optional<Kind> wordingOf(const QString& lowerNotice)
{
    // Soft wording is asked for first, so a notice with "could not be delivered" and "will retry"
    // counts as soft. The phrases have single blanks, which is why the caller passes simplified
    // text in lower case.
    if (containsAny(lowerNotice,
                    {QLatin1StringView("has not yet been delivered"), QLatin1StringView("has been delayed"),
                     QLatin1StringView("could not send message for past"), QLatin1StringView("transient non-fatal"),
                     QLatin1StringView("will continue trying"), QLatin1StringView("will retry"),
                     QLatin1StringView("temporary failure"), QLatin1StringView("is delayed"),
                     QLatin1StringView("this is a temporary")}))
        return Kind::Soft;
    if (containsAny(lowerNotice,
                    {QLatin1StringView("permanent error"), QLatin1StringView("failed permanently"),
                     QLatin1StringView("permanent fatal"), QLatin1StringView("recipients failed"),
                     QLatin1StringView("could not be delivered"), QLatin1StringView("cannot be reached"),
                     QLatin1StringView("could not be reached"), QLatin1StringView("delivery has failed"),
                     QLatin1StringView("did not reach"),
                     QLatin1StringView("error has occurred while attempting to deliver"),
                     QLatin1StringView("unable to deliver"), QLatin1StringView("wasn't able to deliver"),
                     QLatin1StringView("address(es) failed")}))
        return Kind::Hard;
    return std::nullopt;
}

// A full mailbox, or a system that gave up after trying for a while: the
// address is there.
bool saysTemporary(const QString& text)
{
    // A diagnostic may be folded or broken over lines; with its blanks simplified, "mailbox" and
    // "full" on two lines still match.
    const QString lower = text.simplified().toLower();
    return containsAny(lower,
                       {QLatin1StringView("retry timeout exceeded"), QLatin1StringView("retry time not reached"),
                        QLatin1StringView("message expired"), QLatin1StringView("after multiple retries"),
                        QLatin1StringView("envelope expired"),
                        QLatin1StringView("did not accept our requests to connect"),
                        QLatin1StringView("have been failing for a long time"), QLatin1StringView("mailbox full"),
                        QLatin1StringView("mailbox is full"), QLatin1StringView("over quota"),
                        QLatin1StringView("quota exceeded"), QLatin1StringView("exceeded storage"),
                        QLatin1StringView("mailbox size limit"), QLatin1StringView("exceeded its quota"),
                        QLatin1StringView("over its quota"), QLatin1StringView("insufficient storage")});
}

std::optional<Kind> kindOfClass(QChar statusClass)
{
    if (statusClass == QLatin1Char('4'))
        return Kind::Soft;
    if (statusClass == QLatin1Char('5'))
        return Kind::Hard;
    return std::nullopt;
}

} // namespace

QList<Recipient> deliveryStatus(QStringView body)
{
    QList<Recipient> recipients;
    const QList<QList<Field>> blocks = fieldBlocks(body);
    // The first block describes the report as a whole and the recipients follow in blocks of their
    // own, so the loop starts at 1. With no blocks it does not run.
    for (qsizetype i = 1; i < blocks.size(); ++i) {
        const QList<Field>& block = blocks[i];
        const QString original = fieldValue(block, QLatin1StringView("original-recipient"));
        const QString final = fieldValue(block, QLatin1StringView("final-recipient"));
        if (original.isEmpty() && final.isEmpty())
            continue;
        Recipient recipient;
        // The original recipient is the address as the sender wrote it, before any forwarding, so
        // it is preferred to the final one. When neither can be read, the recipient is still
        // appended, with an empty address.
        recipient.address = typedAddress(original);
        if (recipient.address.isEmpty())
            recipient.address = typedAddress(final);
        recipient.action = fieldValue(block, QLatin1StringView("action")).toLower();
        // "5.0.0 (permanent failure)": the code alone.
        recipient.status = fieldValue(block, QLatin1StringView("status")).section(QLatin1Char(' '), 0, 0);
        recipient.text = withoutType(fieldValue(block, QLatin1StringView("diagnostic-code")));
        recipients.append(recipient);
    }
    return recipients;
}

qsizetype copyStart(QStringView body)
{
    // Compiled once and kept. The multiline option lets "^" match at the start of every line, so a
    // marker in the middle of a line does not count.
    static const QRegularExpression copyLine(
        QStringLiteral(
            "^(-+ ?(Below this line is a copy of the message|This is a copy of the message|"
            "Original message|Original Message|Returned message|The header of the original message|"
            "Your original message)|Original message follows|Below is a copy of the original|Message headers follow)"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = copyLine.match(body);
    return match.hasMatch() ? match.capturedStart() : -1;
}

// Each line is tried as a labelled address, an angle line, a lead line, an address below a lead
// line and an "expanded from" note, in that order. What matches none of these is added to the text
// of the current recipient, if there is one.
TextForm textForm(QStringView body)
{
    TextForm form;
    const qsizetype copy = copyStart(body);
    // The returned message is cut off before anything is searched, or the addresses and words in
    // it could be taken for the report's own.
    form.notice = (copy >= 0 ? body.left(copy) : body).toString();
    form.wording = wordingOf(form.notice.simplified().toLower()); // the words across line breaks

    const QStringList lines = fileio::splitLines(QStringView(form.notice));
    bool inLead = false; // below a lead line, where indented addresses name recipients
    // Points into form.recipients, where an append may move the elements. It has to be set again
    // after every append, as each branch below does.
    Recipient* current = nullptr;
    for (const QString& line : lines) {
        const bool blank = line.trimmed().isEmpty();
        if (const QString address = labelledAddress(line); !address.isEmpty()) {
            form.recipients.append({address, {}, {}, {}});
            current = &form.recipients.back();
            continue;
        }
        if (const auto angle = angleLine(line)) {
            form.recipients.append({angle->first, {}, {}, angle->second});
            current = &form.recipients.back();
            continue;
        }
        if (isLeadLine(line.toLower())) {
            inLead = true;
            // Later text must not go to a recipient named above the lead line. With no current
            // recipient, a blank line between the lead and its first address also leaves the block
            // open.
            current = nullptr;
            continue;
        }
        if (inLead && (line.startsWith(QLatin1String("--")) || (blank && current != nullptr))) {
            // The addresses below a lead line are one block: what follows
            // it (a returned message's Cc, say) names nobody. The paragraph
            // after it still tells about the last one (Gmail's "Technical
            // details").
            inLead = false;
            // Leaves current set for the next paragraph. Without this, the last branch of the loop
            // would clear it at this same blank line, since inLead is now false; the blank line
            // after that paragraph does clear it.
            if (blank)
                continue;
        }
        if (inLead && !blank) {
            // Indented (Exim, Gmail) or flush left (Exchange, OpenSMTPD),
            // or as an item of a list ("* address").
            QString item = line.trimmed();
            if (item.startsWith(QLatin1String("* ")) || item.startsWith(QLatin1String("- "))
                || item.startsWith(QLatin1String("> ")))
                item = item.mid(2).trimmed();
            const QString first = item.section(QLatin1Char(' '), 0, 0);
            if (const QString address = addressToken(first); !address.isEmpty()) {
                form.recipients.append({address, {}, {}, item.mid(first.size()).trimmed()});
                current = &form.recipients.back();
                continue;
            }
        }
        // Sendmail: "(expanded from: <address>)", the address as it was sent.
        if (static const QLatin1StringView expanded("(expanded from:");
            current != nullptr && line.trimmed().startsWith(expanded) && line.trimmed().endsWith(QLatin1Char(')'))) {
            const QString trimmed = line.trimmed();
            if (const QString original = addressToken(
                    trimmed.mid(expanded.size(), trimmed.size() - expanded.size() - 1));
                !original.isEmpty())
                current->address = original;
            // Reached whether or not the address could be read, so the note never becomes part of
            // the diagnostic text.
            continue;
        }
        if (current != nullptr && !blank)
            current->text += (current->text.isEmpty() ? QString() : QStringLiteral(" ")) + line.trimmed();
        else if (blank && current != nullptr && !inLead)
            current = nullptr; // a qmail block ends at its blank line
    }
    return form;
}

QString statusIn(QStringView text)
{
    static const QRegularExpression enhanced(QStringLiteral("(?<![\\d.])([245]\\.\\d{1,3}\\.\\d{1,3})(?![\\d.])"));
    // A reply code must be followed by a blank, a hyphen or the end, and a port as in
    // "mx.example.com:587" is refused for the colon before it.
    static const QRegularExpression reply(QStringLiteral("(?<![\\d.:/-])([45]\\d\\d)(?=[ -]|$)"));
    // The enhanced code is tried first because it says more: "550 5.1.1 User unknown" gives
    // "5.1.1", and "550 User unknown" gives "550". Either way the first digit is the class that
    // kindOf() needs.
    if (const QRegularExpressionMatch match = enhanced.match(text); match.hasMatch())
        return match.captured(1);
    if (const QRegularExpressionMatch match = reply.match(text); match.hasMatch())
        return match.captured(1);
    return {};
}

std::optional<Kind> kindOf(const Recipient& recipient, std::optional<Kind> fallback)
{
    // These actions report no failure, so the result is empty even if the caller has a fallback.
    if (recipient.action == QLatin1String("delivered") || recipient.action == QLatin1String("relayed")
        || recipient.action == QLatin1String("expanded"))
        return std::nullopt;
    // Asked before the class of the status, because a full mailbox often comes with a permanent
    // code: "5.2.2" or "552 mailbox full" is soft here, though the leading 5 alone would make it
    // hard.
    if (recipient.action == QLatin1String("delayed") || saysTemporary(recipient.text)
        || recipient.status.startsWith(QLatin1String("5.2.2")))
        return Kind::Soft;
    // The status field goes before a code found in the text, and the first one that is not empty
    // decides. An empty status with "550 User unknown" gives "550", hence hard. A class 2 returns
    // no kind and does not reach the fallback.
    for (const QString& status : {recipient.status.trimmed(), statusIn(recipient.text)})
        if (!status.isEmpty())
            return status.front() == QLatin1Char('2') ? std::nullopt : kindOfClass(status.front());
    return fallback;
}

QString listUnsubscribeRecipient(QStringView headerValue)
{
    static const QLatin1StringView subject("?subject=UNSUBSCRIBE%20");
    const qsizetype mailto = headerValue.indexOf(QLatin1String("<mailto:"), 0, Qt::CaseInsensitive);
    if (mailto < 0)
        return {};
    const qsizetype start = headerValue.indexOf(subject, mailto, Qt::CaseInsensitive);
    const qsizetype end = headerValue.indexOf(QLatin1Char('>'), mailto);
    // An end before the start means that the subject belongs to a later link, or that no ">" was
    // found (-1).
    if (start < 0 || end < start)
        return {};
    const qsizetype from = start + subject.size();
    const QString address =
        QUrl::fromPercentEncoding(headerValue.mid(from, end - from).toString().toLatin1()).trimmed();
    return addrspec::isAddrSpec(address) ? address : QString();
}

QString oneLine(QStringView text, qsizetype max)
{
    // Blanks and line breaks are reduced before the cut, so max limits the text as it will be
    // shown.
    QString line = text.toString().simplified();
    if (line.size() > max)
        line.truncate(max);
    return line;
}

} // namespace bounces::forms
