// The HTML part's writer over md4c's parser: md4c calls back for each
// block, span and piece of text, and the writer decides what each becomes.
#include "markdown/htmlwriter.h"

#include <QString>
#include <md4c.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace markdown {

namespace {

constexpr unsigned kDialect = MD_FLAG_TABLES | MD_FLAG_STRIKETHROUGH | MD_FLAG_PERMISSIVEAUTOLINKS | MD_FLAG_NOHTML;

// Each line of the output is a step of the message's transfer, so blocks
// follow each other on one line until it is kLineLength long; HTML makes
// nothing of the line ends between blocks (only a code block keeps its own).
constexpr std::string_view kQuoteOpen =
    "<blockquote style=\"margin: 1em 0; padding-left: 1em; border-left: 3px solid #c8c8c8; color: #555\">";
constexpr std::string_view kPreOpen = "<pre style=\"background: #f4f4f4; padding: 8px 12px; overflow-x: auto; "
                                      "font-family: monospace; font-size: 90%\"><code>";
constexpr std::string_view kCodeOpen = "<code style=\"font-family: monospace; font-size: 90%; background: #f4f4f4\">";
constexpr std::string_view kTableOpen = "<table style=\"border-collapse: collapse; margin: 1em 0\">";
// The length after which the next block's end, or a soft line break
// (which HTML takes for a blank), ends the output line: with one line of
// the text after it, a line stays below the 998 bytes of a 7bit or 8bit part.
constexpr qsizetype kLineLength = 300;
constexpr std::string_view kCellStyle = " style=\"border: 1px solid #c8c8c8; padding: 4px 8px";

// The named references a writer of mail is likely to type; any other name
// shows as it was typed.
struct NamedCharacter {
    std::string_view name;
    char32_t code;
};
constexpr NamedCharacter kNamedCharacters[] = {
    {"amp", U'&'},         {"lt", U'<'},          {"gt", U'>'},         {"quot", U'"'},        {"apos", U'\''},
    {"nbsp", U'\u00A0'},   {"shy", U'\u00AD'},    {"copy", U'\u00A9'},  {"reg", U'\u00AE'},    {"trade", U'\u2122'},
    {"hellip", U'\u2026'}, {"mdash", U'\u2014'},  {"ndash", U'\u2013'}, {"lsquo", U'\u2018'},  {"rsquo", U'\u2019'},
    {"ldquo", U'\u201C'},  {"rdquo", U'\u201D'},  {"laquo", U'\u00AB'}, {"raquo", U'\u00BB'},  {"euro", U'\u20AC'},
    {"pound", U'\u00A3'},  {"yen", U'\u00A5'},    {"cent", U'\u00A2'},  {"sect", U'\u00A7'},   {"para", U'\u00B6'},
    {"deg", U'\u00B0'},    {"plusmn", U'\u00B1'}, {"times", U'\u00D7'}, {"divide", U'\u00F7'}, {"middot", U'\u00B7'},
    {"bull", U'\u2022'},
};

constexpr char32_t kReplacement = U'\uFFFD';
constexpr char32_t kUnknownName = 0xFFFFFFFF;

// A character HTML takes in text: no NUL, surrogate, C0 or C1 control but
// the blanks, nothing beyond Unicode.
char32_t sanitized(char32_t code)
{
    const bool control = (code < 0x20 && code != '\t' && code != '\n' && code != '\f') || (code >= 0x7F && code < 0xA0);
    return control || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF ? kReplacement : code;
}

QByteArray utf8Of(char32_t code)
{
    const char32_t character = sanitized(code);
    return QString::fromUcs4(&character, 1).toUtf8();
}

// The character of a reference as md4c hands it over, as typed: "&name;",
// "&#123;" or "&#x7B;"; kUnknownName for a name not in the table.
char32_t referenceCode(std::string_view reference)
{
    if (reference.size() > 3 && reference[1] == '#') {
        const bool hex = reference[2] == 'x' || reference[2] == 'X';
        const std::string_view digits = reference.substr(hex ? 3 : 2, reference.size() - (hex ? 4 : 3));
        char32_t code = 0;
        for (const char digit : digits) {
            const int value = digit <= '9' ? digit - '0' : (digit | 0x20) - 'a' + 10;
            code = code * (hex ? 16 : 10) + char32_t(value);
            if (code > 0x10FFFF)
                break; // beyond Unicode already: U+FFFD
        }
        return code;
    }
    const std::string_view name = reference.substr(1, reference.size() - 2);
    for (const NamedCharacter& named : kNamedCharacters)
        if (named.name == name)
            return named.code;
    return kUnknownName;
}

bool startsWithNoCase(const QByteArray& text, std::string_view prefix)
{
    return text.size() >= qsizetype(prefix.size()) && qstrnicmp(text.constData(), prefix.data(), prefix.size()) == 0;
}

// What a link may lead to from a mail message.
bool isAllowedTarget(const QByteArray& url)
{
    return startsWithNoCase(url, "https:") || startsWithNoCase(url, "http:") || startsWithNoCase(url, "mailto:");
}

// A character of a URL that goes into href as it is: RFC 3986's unreserved
// and reserved characters. "%" is kept only where it starts an escape.
bool isUrlCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || std::strchr("-._~:/?#[]@!$&'()*+,;=", c) != nullptr;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// C0 controls other than the blanks and line ends, and DEL: HTML has no
// place for them in text.
bool isStrayControl(unsigned char c)
{
    return (c < 0x20 && c != '\t' && c != '\n' && c != '\f') || c == 0x7F;
}

class Writer {
public:
    explicit Writer(qsizetype sizeHint) { m_out.reserve(size_t(sizeHint) * 3 + 64); }
    QByteArray take() const { return QByteArray(m_out.data(), qsizetype(m_out.size())); }

    void enterBlock(MD_BLOCKTYPE type, void* detail);
    void leaveBlock(MD_BLOCKTYPE type, void* detail);
    void enterSpan(MD_SPANTYPE type, void* detail);
    void leaveSpan(MD_SPANTYPE type);
    void text(MD_TEXTTYPE type, const char* text, size_t size);

private:
    void put(std::string_view markup) { m_out.append(markup); }
    void putNumber(unsigned number) { m_out.append(std::to_string(number)); }
    void putEscaped(const char* text, size_t size);
    void putCharacter(char32_t code);
    void putEntity(const char* text, size_t size);
    void putUrl(const QByteArray& url);
    void putCell(const char* tag, const MD_BLOCK_TD_DETAIL& detail);
    void putEndTag(const char* tag, unsigned level = 0);
    void endLineIfLong();
    bool lineIsLong() const { return m_out.size() - m_lineStart > size_t(kLineLength); }
    void endLine()
    {
        m_out.push_back('\n');
        m_lineStart = m_out.size();
    }
    static QByteArray decoded(const MD_ATTRIBUTE& attribute);
    bool inImage() const { return m_imageDepth > 0; }

    std::string m_out;               // appended to in many small pieces, which std::string takes cheaply
    size_t m_lineStart = 0;          // where the output's last line starts
    std::vector<bool> m_linkWritten; // one for each link open: its <a> was written
    int m_imageDepth = 0;            // inside an image its description is plain text
};

void Writer::putEscaped(const char* text, size_t size)
{
    const char* run = text; // the bytes since the last one that needed a replacement
    const char* end = text + size;
    for (const char* at = text; at < end; ++at) {
        const unsigned char c = static_cast<unsigned char>(*at);
        const char* replacement = nullptr;
        switch (c) {
        case '&': replacement = "&amp;"; break;
        case '<': replacement = "&lt;"; break;
        case '>': replacement = "&gt;"; break;
        case '"': replacement = "&quot;"; break;
        case '\r': replacement = ""; break; // line ends are the writer's "\n"
        default:
            if (isStrayControl(c))
                replacement = "\xEF\xBF\xBD";
        }
        // A C1 control (U+0080 to U+009F, 0xC2 0x80 to 0xC2 0x9F in UTF-8)
        // has no place in HTML either.
        const bool c1Control = c == 0xC2 && at + 1 < end && (static_cast<unsigned char>(at[1]) & 0xE0) == 0x80;
        if (c1Control)
            replacement = "\xEF\xBF\xBD";
        if (!replacement)
            continue;
        m_out.append(run, size_t(at - run)).append(replacement);
        run = at + (c1Control ? 2 : 1);
        at = run - 1;
    }
    m_out.append(run, size_t(end - run));
    if (std::memchr(text, '\n', size)) // a code block's own line ends
        m_lineStart = m_out.rfind('\n') + 1;
}

void Writer::putCharacter(char32_t code)
{
    const QByteArray utf8 = utf8Of(code);
    putEscaped(utf8.constData(), size_t(utf8.size()));
}

void Writer::putEntity(const char* text, size_t size)
{
    const char32_t code = referenceCode(std::string_view(text, size));
    if (code == kUnknownName)
        putEscaped(text, size);
    else
        putCharacter(code);
}

QByteArray Writer::decoded(const MD_ATTRIBUTE& attribute)
{
    QByteArray text;
    for (unsigned i = 0; attribute.substr_offsets[i] < attribute.size; ++i) {
        const char* piece = attribute.text + attribute.substr_offsets[i];
        const MD_SIZE size = attribute.substr_offsets[i + 1] - attribute.substr_offsets[i];
        const char32_t code = attribute.substr_types[i] == MD_TEXT_NULLCHAR ? kReplacement
            : attribute.substr_types[i] == MD_TEXT_ENTITY ? referenceCode(std::string_view(piece, size))
                                                          : kUnknownName;
        if (code == kUnknownName)
            text.append(piece, qsizetype(size));
        else
            text.append(utf8Of(code));
    }
    return text;
}

// Every byte that is not a URL character goes as %XX, so neither a quote
// nor a blank nor a non-ASCII character can leave the attribute.
void Writer::putUrl(const QByteArray& url)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (qsizetype i = 0; i < url.size(); ++i) {
        const char c = url[i];
        const bool escape = c == '%' && i + 2 < url.size() && isHexDigit(url[i + 1]) && isHexDigit(url[i + 2]);
        if (c == '&')
            put("&amp;");
        else if (isUrlCharacter(c) || escape)
            m_out.push_back(c);
        else
            m_out.append({'%', kHex[static_cast<unsigned char>(c) >> 4], kHex[c & 0xF]});
    }
}

void Writer::putCell(const char* tag, const MD_BLOCK_TD_DETAIL& detail)
{
    m_out.append("<").append(tag);
    put(kCellStyle);
    switch (detail.align) {
    case MD_ALIGN_LEFT: put("; text-align: left"); break;
    case MD_ALIGN_CENTER: put("; text-align: center"); break;
    case MD_ALIGN_RIGHT: put("; text-align: right"); break;
    default: break;
    }
    put("\">");
}

void Writer::endLineIfLong()
{
    if (lineIsLong())
        endLine();
}

void Writer::putEndTag(const char* tag, unsigned level)
{
    put("</");
    m_out.append(tag);
    if (level)
        putNumber(level);
    put(">");
    endLineIfLong();
}

void Writer::enterBlock(MD_BLOCKTYPE type, void* detail)
{
    switch (type) {
    case MD_BLOCK_QUOTE: put(kQuoteOpen); break;
    case MD_BLOCK_UL: put("<ul>"); break;
    case MD_BLOCK_OL: {
        const unsigned start = static_cast<MD_BLOCK_OL_DETAIL*>(detail)->start;
        if (start == 1) {
            put("<ol>");
        } else {
            put("<ol start=\"");
            putNumber(start);
            put("\">");
        }
        break;
    }
    case MD_BLOCK_LI: put("<li>"); break;
    case MD_BLOCK_HR:
        put("<hr>");
        endLineIfLong();
        break;
    case MD_BLOCK_H:
        put("<h");
        putNumber(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
        put(">");
        break;
    case MD_BLOCK_CODE: put(kPreOpen); break;
    case MD_BLOCK_P: put("<p>"); break;
    case MD_BLOCK_TABLE: put(kTableOpen); break;
    case MD_BLOCK_THEAD: put("<thead>"); break;
    case MD_BLOCK_TBODY: put("<tbody>"); break;
    case MD_BLOCK_TR: put("<tr>"); break;
    case MD_BLOCK_TH: putCell("th", *static_cast<MD_BLOCK_TD_DETAIL*>(detail)); break;
    case MD_BLOCK_TD: putCell("td", *static_cast<MD_BLOCK_TD_DETAIL*>(detail)); break;
    default: break; // the document itself; raw HTML blocks are off
    }
}

void Writer::leaveBlock(MD_BLOCKTYPE type, void* detail)
{
    switch (type) {
    case MD_BLOCK_QUOTE: putEndTag("blockquote"); break;
    case MD_BLOCK_UL: putEndTag("ul"); break;
    case MD_BLOCK_OL: putEndTag("ol"); break;
    case MD_BLOCK_LI: putEndTag("li"); break;
    case MD_BLOCK_H: putEndTag("h", static_cast<MD_BLOCK_H_DETAIL*>(detail)->level); break;
    case MD_BLOCK_CODE:
        put("</code></pre>");
        endLineIfLong();
        break;
    case MD_BLOCK_P: putEndTag("p"); break;
    case MD_BLOCK_TABLE: putEndTag("table"); break;
    case MD_BLOCK_THEAD: putEndTag("thead"); break;
    case MD_BLOCK_TBODY: putEndTag("tbody"); break;
    case MD_BLOCK_TR: putEndTag("tr"); break;
    // A row's cells on one line: blanks between cells mean nothing.
    case MD_BLOCK_TH: put("</th>"); break;
    case MD_BLOCK_TD: put("</td>"); break;
    default: break;
    }
}

void Writer::enterSpan(MD_SPANTYPE type, void* detail)
{
    if (type == MD_SPAN_IMG) {
        ++m_imageDepth;
        return;
    }
    if (inImage())
        return;
    switch (type) {
    case MD_SPAN_EM: put("<em>"); break;
    case MD_SPAN_STRONG: put("<strong>"); break;
    case MD_SPAN_DEL: put("<del>"); break;
    case MD_SPAN_U: put("<u>"); break;
    case MD_SPAN_CODE: put(kCodeOpen); break;
    case MD_SPAN_A: {
        const auto* link = static_cast<MD_SPAN_A_DETAIL*>(detail);
        const QByteArray href = decoded(link->href);
        const bool written = isAllowedTarget(href);
        m_linkWritten.push_back(written);
        if (!written)
            break;
        put("<a href=\"");
        putUrl(href);
        if (link->title.size > 0) {
            const QByteArray title = decoded(link->title);
            put("\" title=\"");
            putEscaped(title.constData(), size_t(title.size()));
        }
        put("\">");
        break;
    }
    default: break;
    }
}

void Writer::leaveSpan(MD_SPANTYPE type)
{
    if (type == MD_SPAN_IMG) {
        --m_imageDepth;
        return;
    }
    if (inImage())
        return;
    switch (type) {
    case MD_SPAN_EM: put("</em>"); break;
    case MD_SPAN_STRONG: put("</strong>"); break;
    case MD_SPAN_DEL: put("</del>"); break;
    case MD_SPAN_U: put("</u>"); break;
    case MD_SPAN_CODE: put("</code>"); break;
    case MD_SPAN_A:
        if (!m_linkWritten.empty() && m_linkWritten.back())
            put("</a>");
        if (!m_linkWritten.empty())
            m_linkWritten.pop_back();
        break;
    default: break;
    }
}

void Writer::text(MD_TEXTTYPE type, const char* text, size_t size)
{
    switch (type) {
    case MD_TEXT_NULLCHAR: putCharacter(kReplacement); break;
    case MD_TEXT_BR:
        put(inImage() ? " " : "<br>");
        endLineIfLong();
        break;
    case MD_TEXT_SOFTBR:
        if (!inImage() && lineIsLong())
            endLine();
        else
            put(" ");
        break;
    case MD_TEXT_ENTITY: putEntity(text, size); break;
    default: putEscaped(text, size); break; // raw HTML too: it shows as typed
    }
}

Writer& writerOf(void* userdata)
{
    return *static_cast<Writer*>(userdata);
}

} // namespace

QByteArray htmlOf(QByteArrayView utf8Markdown)
{
    MD_PARSER parser{};
    parser.flags = kDialect;
    parser.enter_block = [](MD_BLOCKTYPE type, void* detail, void* userdata) {
        writerOf(userdata).enterBlock(type, detail);
        return 0;
    };
    parser.leave_block = [](MD_BLOCKTYPE type, void* detail, void* userdata) {
        writerOf(userdata).leaveBlock(type, detail);
        return 0;
    };
    parser.enter_span = [](MD_SPANTYPE type, void* detail, void* userdata) {
        writerOf(userdata).enterSpan(type, detail);
        return 0;
    };
    parser.leave_span = [](MD_SPANTYPE type, void*, void* userdata) {
        writerOf(userdata).leaveSpan(type);
        return 0;
    };
    parser.text = [](MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* userdata) {
        writerOf(userdata).text(type, text, size);
        return 0;
    };
    Writer writer(utf8Markdown.size());
    md_parse(utf8Markdown.data(), MD_SIZE(utf8Markdown.size()), &parser, &writer);
    return writer.take();
}

} // namespace markdown
