// GLib's headers name struct members "signals", which Qt defines as a word
// of its own: GMime comes before any Qt header.
#include <gmime/gmime.h>

#include "lists/bounceforms.h"
#include "lists/bounces.h"
#include "lists/mailmessage.h"
#include "platform/addrspec.h"

#include <QSet>
#include <algorithm>
#include <memory>
#include <mutex>

namespace bounces {

namespace {

// Deeper MIME nesting than any report has is not walked.
constexpr int kMaxDepth = 8;

struct GObjectUnref {
    void operator()(void* object) const { g_object_unref(object); }
};
template <class T> using Owned = std::unique_ptr<T, GObjectUnref>;

void initGMime()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

Owned<GMimeMessage> parseMessage(const char* data, qsizetype size)
{
    if (data == nullptr || size <= 0)
        return {};
    initGMime();
    Owned<GMimeStream> stream(g_mime_stream_mem_new_with_buffer(data, size_t(size)));
    Owned<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    return Owned<GMimeMessage>(g_mime_parser_construct_message(parser.get(), nullptr));
}

QString header(GMimeObject* object, const char* name)
{
    const char* value = g_mime_object_get_header(object, name);
    return value != nullptr ? QString::fromUtf8(value).trimmed() : QString();
}

// A leaf part's content with its transfer encoding undone.
QByteArray partBytes(GMimePart* part)
{
    GMimeDataWrapper* content = g_mime_part_get_content(part);
    if (content == nullptr)
        return {};
    Owned<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_data_wrapper_write_to_stream(content, out.get());
    const GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(out.get()));
    return QByteArray(reinterpret_cast<const char*>(bytes->data), qsizetype(bytes->len));
}

// What the walk over a message's parts finds.
struct Parts {
    bool feedbackReport = false; // a complaint (RFC 5965): no bounce
    std::optional<QString> deliveryStatus;
    QString text;                            // the first text/plain part outside a returned message
    Owned<GMimeMessage> returned;            // the returned message, or its headers
    GMimeMessage* returnedMessage = nullptr; // inside a message/rfc822 part, owned by it
};

void walk(GMimeObject* object, int depth, Parts& parts)
{
    if (object == nullptr || depth > kMaxDepth)
        return;
    GMimeContentType* type = g_mime_object_get_content_type(object);
    if (GMIME_IS_MULTIPART(object)) {
        if (g_mime_content_type_is_type(type, "multipart", "report")) {
            const char* reportType = g_mime_content_type_get_parameter(type, "report-type");
            if (reportType != nullptr && g_ascii_strcasecmp(reportType, "feedback-report") == 0)
                parts.feedbackReport = true;
        }
        GMimeMultipart* multipart = GMIME_MULTIPART(object);
        for (int i = 0; i < g_mime_multipart_get_count(multipart); ++i)
            walk(g_mime_multipart_get_part(multipart, i), depth + 1, parts);
        // A boundary that none of its parts uses leaves the whole notice in
        // the text before the first part.
        if (g_mime_multipart_get_count(multipart) == 0 && parts.text.isEmpty())
            if (const char* prologue = g_mime_multipart_get_prologue(multipart))
                parts.text = QString::fromUtf8(prologue);
        return;
    }
    if (GMIME_IS_MESSAGE_PART(object)) {
        if (parts.returnedMessage == nullptr && !parts.returned)
            parts.returnedMessage = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
        return; // what the returned message says is not the report's
    }
    if (!GMIME_IS_PART(object))
        return;
    GMimePart* part = GMIME_PART(object);
    if (g_mime_content_type_is_type(type, "message", "delivery-status")
        || g_mime_content_type_is_type(type, "message", "global-delivery-status")) {
        if (!parts.deliveryStatus)
            parts.deliveryStatus = QString::fromUtf8(partBytes(part));
    } else if (g_mime_content_type_is_type(type, "text", "rfc822-headers")
               || g_mime_content_type_is_type(type, "message", "global-headers")) {
        if (parts.returnedMessage == nullptr && !parts.returned) {
            const QByteArray headers = partBytes(part) + "\n\n";
            parts.returned = parseMessage(headers.constData(), headers.size());
        }
    } else if (g_mime_content_type_is_type(type, "text", "plain") && parts.text.isEmpty()
               && GMIME_IS_TEXT_PART(object)) {
        char* text = g_mime_text_part_get_text(GMIME_TEXT_PART(object));
        parts.text = QString::fromUtf8(text);
        g_free(text);
    }
}

// The addresses the returned message was for: its To when it names one
// address, and the recipient its List-Unsubscribe header names.
QString returnedRecipient(GMimeMessage* returned)
{
    if (returned == nullptr)
        return {};
    QString named = forms::listUnsubscribeRecipient(header(GMIME_OBJECT(returned), "List-Unsubscribe"));
    if (!named.isEmpty())
        return named;
    InternetAddressList* to = g_mime_message_get_addresses(returned, GMIME_ADDRESS_TYPE_TO);
    if (to == nullptr || internet_address_list_length(to) != 1)
        return {};
    InternetAddress* address = internet_address_list_get_address(to, 0);
    if (!INTERNET_ADDRESS_IS_MAILBOX(address))
        return {};
    const QString spec = QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address)));
    return addrspec::isAddrSpec(spec) ? spec : QString();
}

// A notice of a mail system rather than a person's: its sender is the
// system's own mailbox, or it names the failed addresses in a header.
bool fromMailSystem(const MailMessage& head)
{
    if (!head.header("X-Failed-Recipients").isEmpty())
        return true;
    // As written: a sender such as "MAILER-DAEMON <>" is no address to parse.
    const QString from = head.header("From").toLower();
    for (const char* sender :
         {"mailer-daemon", "mailer daemon", "mailerdaemon", "mail-daemon", "mdaemon@", "postmaster", "mail delivery"})
        if (from.contains(QLatin1String(sender)))
            return true;
    return false;
}

// An answer a mail program sent by itself in a person's name, by the
// headers of the common responders or a subject that says so. Mail systems
// mark their bounces "Auto-Submitted: auto-replied" too, so that header
// alone is no sign (autoReplyHeader()).
bool saysAutoReply(const MailMessage& head)
{
    if (!head.header("X-Autoreply").isEmpty() || !head.header("X-Autorespond").isEmpty()
        || head.header("Precedence").compare(QLatin1String("auto_reply"), Qt::CaseInsensitive) == 0)
        return true;
    const QString subject = head.subject().toLower();
    for (const char* start : {"auto:", "automatic reply", "autoreply", "auto-reply", "auto reply", "out of office",
                              "out of the office", "vacation", "abwesenheitsnotiz", "absence"})
        if (subject.startsWith(QLatin1String(start)))
            return true;
    return false;
}

// RFC 3834's mark of an automatic answer.
bool autoReplyHeader(const MailMessage& head)
{
    return head.header("Auto-Submitted").startsWith(QLatin1String("auto-replied"), Qt::CaseInsensitive);
}

bool isAutoReply(const MailMessage& head)
{
    return saysAutoReply(head) || autoReplyHeader(head);
}

// The returned message as a notice quotes it in its text, for its headers.
Owned<GMimeMessage> quotedCopy(const QString& text)
{
    const qsizetype copy = forms::copyStart(text);
    if (copy < 0)
        return {};
    const qsizetype next = text.indexOf(QLatin1Char('\n'), copy);
    if (next < 0)
        return {};
    QByteArray rest = text.mid(next + 1).toUtf8();
    while (rest.startsWith('\n') || rest.startsWith("\r\n") || rest.startsWith(' '))
        rest.remove(0, rest.startsWith("\r\n") ? 2 : 1);
    return parseMessage(rest.constData(), rest.size());
}

// Whether the recipients are one address (a form may name it twice).
bool namesOneAddress(const QList<forms::Recipient>& recipients)
{
    return !recipients.isEmpty()
        && std::all_of(recipients.cbegin(), recipients.cend(), [&recipients](const forms::Recipient& r) {
               return r.address.compare(recipients.front().address, Qt::CaseInsensitive) == 0;
           });
}

void addBounce(Reading& reading, QSet<QString>& seen, const forms::Recipient& recipient, std::optional<Kind> fallback,
               const QString& notice)
{
    // Without lines of its own, the notice's words tell about the recipient.
    forms::Recipient judged = recipient;
    if (judged.text.isEmpty())
        judged.text = notice;
    const std::optional<Kind> kind = forms::kindOf(judged, fallback);
    if (!kind || recipient.address.isEmpty() || seen.contains(recipient.address.toCaseFolded()))
        return;
    seen.insert(recipient.address.toCaseFolded());
    QString status = recipient.status.trimmed();
    if (status.isEmpty())
        status = forms::statusIn(recipient.text);
    if (status.isEmpty())
        status = forms::statusIn(notice);
    const QString diagnostic = forms::oneLine(recipient.text, kMaxDiagnostic);
    reading.bounces.append({recipient.address, *kind, status, diagnostic});
}

} // namespace

Reading read(QByteArrayView bytes)
{
    Reading reading;
    // The header lines alone first (no MIME parse): a person's message that
    // is no report, most of a mailbox, names nobody.
    const MailMessage head = MailMessage::parse(bytes.toByteArray());
    const bool mailSystem = fromMailSystem(head);
    if (!mailSystem
        && !head.header("Content-Type").startsWith(QLatin1String("multipart/report"), Qt::CaseInsensitive)) {
        reading.type = isAutoReply(head) ? MessageType::AutoReply : MessageType::Ordinary;
        return reading;
    }
    const Owned<GMimeMessage> message = parseMessage(bytes.data(), bytes.size());
    if (!message)
        return reading;
    if (GDateTime* date = g_mime_message_get_date(message.get())) {
        int year = 0, month = 0, day = 0;
        g_date_time_get_ymd(date, &year, &month, &day);
        reading.date = QDate(year, month, day);
    }
    Parts parts;
    walk(g_mime_message_get_mime_part(message.get()), 0, parts);
    if (parts.feedbackReport)
        return reading;

    // A mail system's notice that lost its MIME headers on the way (or one
    // that writes its report as text) has the report's fields in its text.
    if (!parts.deliveryStatus && mailSystem) {
        const qsizetype report = parts.text.indexOf(QLatin1String("\nReporting-MTA:"), 0, Qt::CaseInsensitive);
        if (report >= 0)
            parts.deliveryStatus = parts.text.mid(report + 1);
    }
    // Without a report, a person's message or an auto-reply names nobody.
    if (!parts.deliveryStatus && (!mailSystem || saysAutoReply(head))) {
        reading.type = isAutoReply(head) ? MessageType::AutoReply : MessageType::Ordinary;
        return reading;
    }
    Owned<GMimeMessage> quoted;
    if (parts.returnedMessage == nullptr && !parts.returned)
        quoted = quotedCopy(parts.text);
    GMimeMessage* returned = parts.returnedMessage != nullptr ? parts.returnedMessage
        : parts.returned                                      ? parts.returned.get()
                                                              : quoted.get();

    QSet<QString> seen;
    const forms::TextForm form = forms::textForm(parts.text);
    bool reportNamesRecipients = false; // then it alone says what became of them
    if (parts.deliveryStatus) {
        QList<forms::Recipient> recipients = forms::deliveryStatus(*parts.deliveryStatus);
        if (recipients.size() == 1 && recipients[0].address.isEmpty())
            recipients[0].address = returnedRecipient(returned);
        // The notice's words tell about a recipient only when it names one.
        const QString notice = namesOneAddress(recipients) ? form.notice : QString();
        for (const forms::Recipient& recipient : recipients) {
            reportNamesRecipients = reportNamesRecipients || !recipient.address.isEmpty();
            addBounce(reading, seen, recipient, std::nullopt, notice);
        }
    }
    if (!reportNamesRecipients) {
        // A notice without a report, or with one that names nobody: the
        // system's own forms, then its header of failed addresses, then the
        // returned message's recipient.
        QList<forms::Recipient> recipients = form.recipients;
        std::optional<Kind> wording = form.wording;
        if (recipients.isEmpty()) {
            // Exim and Gmail name there the addresses that failed for good.
            for (const QString& failed : head.header("X-Failed-Recipients").split(u','))
                if (addrspec::isAddrSpec(failed.trimmed()))
                    recipients.append({failed.trimmed(), {}, {}, {}});
            if (!recipients.isEmpty() && !wording)
                wording = Kind::Hard;
        }
        if (recipients.isEmpty() && (mailSystem || parts.deliveryStatus))
            recipients.append({returnedRecipient(returned), {}, {}, {}});
        const QString notice = namesOneAddress(recipients) ? form.notice : QString();
        for (forms::Recipient& recipient : recipients) {
            if (forms::statusIn(recipient.text).isEmpty())
                recipient.status = forms::statusIn(notice);
            addBounce(reading, seen, recipient, wording, notice);
        }
    }
    reading.type = !reading.bounces.isEmpty() || parts.deliveryStatus ? MessageType::DeliveryReport
        : isAutoReply(head)                                           ? MessageType::AutoReply
                                                                      : MessageType::Ordinary;
    return reading;
}

} // namespace bounces
