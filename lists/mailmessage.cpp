#include "lists/mailmessage.h"

#include "lists/gmimeref.h"

#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace gmime {

void initialise()
{
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

} // namespace gmime

// The text as read; GMime parses it only when something beyond the header
// lines is asked for, as the subject alone is for most messages.
struct MailMessage::Parsed {
    QByteArray text;
    mutable gmime::Ref<GMimeMessage> message;

    GMimeMessage* gmimeMessage() const;
};

namespace {

QString fromUtf8(const char* text)
{
    return text ? QString::fromUtf8(text) : QString();
}

// The first header called name in the header block (the lines before the
// first empty one), its name directly followed by the colon, letter case
// ignored; its value as written, the line breaks of its folding taken out.
std::optional<QByteArray> rawHeaderValue(QByteArrayView text, QByteArrayView name)
{
    auto lineAt = [&](qsizetype at, qsizetype& next) {
        qsizetype end = text.indexOf('\n', at);
        next = end < 0 ? text.size() : end + 1;
        QByteArrayView line = text.sliced(at, (end < 0 ? text.size() : end) - at);
        return line.endsWith('\r') ? line.chopped(1) : line;
    };
    for (qsizetype at = 0, next = 0; at < text.size(); at = next) {
        const QByteArrayView line = lineAt(at, next);
        if (line.isEmpty())
            return std::nullopt;
        if (line.size() <= name.size() || line[name.size()] != ':'
            || qstrnicmp(line.data(), name.size(), name.data(), name.size()) != 0)
            continue;
        QByteArray value = line.sliced(name.size() + 1).toByteArray();
        while (next < text.size() && (text[next] == ' ' || text[next] == '\t'))
            value += lineAt(next, next);
        return value;
    }
    return std::nullopt;
}

QString decoded(const QByteArray& raw)
{
    gmime::initialise();
    const gmime::String text(g_mime_utils_header_decode_text(nullptr, raw.constData()));
    return fromUtf8(text.get());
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

GMimeMessage* MailMessage::Parsed::gmimeMessage() const
{
    if (!message) {
        gmime::initialise();
        const gmime::Ref<GMimeStream> stream(
            g_mime_stream_mem_new_with_buffer(text.constData(), std::size_t(text.size())));
        const gmime::Ref<GMimeParser> parser(g_mime_parser_new_with_stream(stream.get()));
        g_mime_parser_set_format(parser.get(), GMIME_FORMAT_MESSAGE);
        message = gmime::Ref<GMimeMessage>(g_mime_parser_construct_message(parser.get(), nullptr));
        if (!message)
            message = gmime::Ref<GMimeMessage>(g_mime_message_new(FALSE));
    }
    return message.get();
}

MailMessage MailMessage::parse(QByteArray text)
{
    auto parsed = std::make_unique<Parsed>();
    parsed->text = std::move(text);
    return MailMessage(std::move(parsed));
}

bool MailMessage::hasSubject() const
{
    return rawHeaderValue(m_parsed->text, "Subject").has_value();
}

QString MailMessage::subject() const
{
    return subjectAsWritten().trimmed();
}

QString MailMessage::subjectAsWritten() const
{
    const std::optional<QByteArray> raw = rawHeaderValue(m_parsed->text, "Subject");
    return raw ? decoded(*raw) : QString();
}

QString MailMessage::from() const
{
    QStringList mailboxes;
    appendMailboxes(g_mime_message_get_from(m_parsed->gmimeMessage()), mailboxes);
    return mailboxes.value(0);
}

QStringList MailMessage::to() const
{
    QStringList mailboxes;
    appendMailboxes(g_mime_message_get_to(m_parsed->gmimeMessage()), mailboxes);
    return mailboxes;
}

QString MailMessage::header(const char* name) const
{
    const std::optional<QByteArray> raw = rawHeaderValue(m_parsed->text, name);
    return raw ? decoded(*raw).trimmed() : QString();
}

QList<MailPart> MailMessage::parts() const
{
    QList<MailPart> parts;
    // Depth first without recursion: the nesting is the sender's to choose.
    std::vector<std::pair<GMimeObject*, int>> pending;
    if (GMimeObject* top = g_mime_message_get_mime_part(m_parsed->gmimeMessage()))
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
