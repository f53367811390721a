#include "lists/mailmessage.h"

#include "lists/gmimeref.h"

#include <mutex>
#include <utility>
#include <vector>

namespace gmime {

void initialise()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

} // namespace gmime

struct MailMessage::Parsed {
    gmime::Ref<GMimeMessage> message;
};

namespace {

QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// A header value as written, its folding undone and its encoded-words decoded.
QString decodedRaw(GMimeHeader* header)
{
    QByteArray raw(g_mime_header_get_raw_value(header));
    raw.removeIf([](char c) { return c == '\r' || c == '\n'; });
    const gmime::String decoded(g_mime_utils_header_decode_text(nullptr, raw.constData()));
    return fromUtf8(decoded.get());
}

// The first header whose name, as written, is name directly followed by the
// colon (GMime would also take "Subject :"); letter case ignored.
GMimeHeader* firstHeader(GMimeMessage* message, const char* name)
{
    GMimeHeaderList* headers = g_mime_object_get_header_list(GMIME_OBJECT(message));
    const int count = headers ? g_mime_header_list_get_count(headers) : 0;
    for (int i = 0; i < count; ++i) {
        GMimeHeader* header = g_mime_header_list_get_header_at(headers, i);
        if (g_ascii_strcasecmp(g_mime_header_get_raw_name(header), name) == 0)
            return header;
    }
    return nullptr;
}

void appendMailboxes(InternetAddressList* list, QStringList& into)
{
    if (!list)
        return;
    const int count = internet_address_list_length(list);
    for (int i = 0; i < count; ++i) {
        InternetAddress* address = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(address))
            into.append(fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(address))));
        else if (INTERNET_ADDRESS_IS_GROUP(address)) // a group holds mailboxes only
            appendMailboxes(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(address)), into);
    }
}

// What a stream of GMime's gathered, at most limit bytes of it.
QByteArray bytesOf(GMimeStream* stream, qsizetype limit, bool& cut)
{
    GByteArray* bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    const qsizetype size = qsizetype(bytes->len);
    cut = size > limit;
    return QByteArray(reinterpret_cast<const char*>(bytes->data), std::min(size, limit));
}

MailPart describe(GMimeObject* object, int depth)
{
    MailPart part;
    part.depth = depth;
    if (GMimeContentType* type = g_mime_object_get_content_type(object)) {
        const gmime::String mimeType(g_mime_content_type_get_mime_type(type));
        part.contentType = QByteArray(mimeType.get()).toLower();
        if (GMimeParamList* parameters = g_mime_content_type_get_parameters(type)) {
            const int count = g_mime_param_list_length(parameters);
            for (int i = 0; i < count; ++i) {
                GMimeParam* parameter = g_mime_param_list_get_parameter_at(parameters, i);
                part.parameters.insert(QByteArray(g_mime_param_get_name(parameter)).toLower(),
                                       QByteArray(g_mime_param_get_value(parameter)));
            }
        }
    }
    if (part.contentType.isEmpty())
        part.contentType = "text/plain";

    const gmime::Ref<GMimeStream> content(g_mime_stream_mem_new());
    if (GMIME_IS_PART(object)) {
        if (GMimeDataWrapper* wrapper = g_mime_part_get_content(GMIME_PART(object)))
            g_mime_data_wrapper_write_to_stream(wrapper, content.get());
    } else if (GMIME_IS_MESSAGE_PART(object)) {
        if (GMimeMessage* enclosed = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object)))
            g_mime_object_write_to_stream(GMIME_OBJECT(enclosed), nullptr, content.get());
    }
    part.body = bytesOf(content.get(), MailMessage::MaxPartBodyBytes, part.bodyCut);
    return part;
}

} // namespace

MailMessage::MailMessage(std::unique_ptr<Parsed> parsed) : m_parsed(std::move(parsed)) {}
MailMessage::MailMessage(MailMessage&&) noexcept = default;
MailMessage& MailMessage::operator=(MailMessage&&) noexcept = default;
MailMessage::~MailMessage() = default;

MailMessage MailMessage::parse(QByteArrayView text)
{
    gmime::initialise();
    const gmime::Ref<GMimeStream> stream(
        g_mime_stream_mem_new_with_buffer(text.data(), std::size_t(text.size())));
    const gmime::Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
    g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
    auto parsed = std::make_unique<Parsed>();
    parsed->message = gmime::Ref<GMimeMessage>(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!parsed->message)
        parsed->message = gmime::Ref<GMimeMessage>(g_mime_message_new(FALSE));
    return MailMessage(std::move(parsed));
}

bool MailMessage::hasSubject() const
{
    return firstHeader(m_parsed->message.get(), "Subject") != nullptr;
}

QString MailMessage::subject() const
{
    return subjectAsWritten().trimmed();
}

QString MailMessage::subjectAsWritten() const
{
    GMimeHeader* subject = firstHeader(m_parsed->message.get(), "Subject");
    return subject ? decodedRaw(subject) : QString();
}

QString MailMessage::from() const
{
    QStringList mailboxes;
    appendMailboxes(g_mime_message_get_from(m_parsed->message.get()), mailboxes);
    return mailboxes.value(0);
}

QStringList MailMessage::to() const
{
    QStringList mailboxes;
    appendMailboxes(g_mime_message_get_to(m_parsed->message.get()), mailboxes);
    return mailboxes;
}

QString MailMessage::header(const char* name) const
{
    GMimeHeader* header = firstHeader(m_parsed->message.get(), name);
    return header ? decodedRaw(header).trimmed() : QString();
}

QList<MailPart> MailMessage::parts() const
{
    QList<MailPart> parts;
    // Depth first without recursion: the nesting is the sender's to choose.
    std::vector<std::pair<GMimeObject*, int>> pending;
    if (GMimeObject* top = g_mime_message_get_mime_part(m_parsed->message.get()))
        pending.emplace_back(top, 0);
    while (!pending.empty() && parts.size() < MaxParts) {
        const auto [object, depth] = pending.back();
        pending.pop_back();
        parts.append(describe(object, depth));
        if (depth == MaxPartDepth)
            continue;
        if (GMIME_IS_MULTIPART(object)) {
            GMimeMultipart* multipart = GMIME_MULTIPART(object);
            for (int i = g_mime_multipart_get_count(multipart) - 1; i >= 0; --i)
                pending.emplace_back(g_mime_multipart_get_part(multipart, i), depth + 1);
        } else if (GMIME_IS_MESSAGE_PART(object)) {
            GMimeMessage* enclosed = g_mime_message_part_get_message(GMIME_MESSAGE_PART(object));
            if (GMimeObject* top = enclosed ? g_mime_message_get_mime_part(enclosed) : nullptr)
                pending.emplace_back(top, depth + 1);
        }
    }
    return parts;
}
