#include "app/subscriberextraction.h"

#include "mailbox/mbxhandler.h"

#include <algorithm>

namespace {

constexpr std::string_view SubscribeWord = "SUBSCRIBE";
constexpr std::size_t SubscribeWordAt = 9; // right after "Subject: "
constexpr std::size_t MaxAddressLength = 255;

char asciiUpper(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiUpper(x) == asciiUpper(y); });
}

// The first CR, LF or NUL from p on, or end. All three lie at or below CR,
// so most bytes cost one comparison.
const char* lineEnd(const char* p, const char* end)
{
    for (;;) {
        while (p < end && static_cast<unsigned char>(*p) > '\r')
            ++p;
        if (p == end || *p == '\r' || *p == '\n' || *p == '\0')
            return p;
        ++p;
    }
}

} // namespace

void fillMessageLines(const std::vector<char>& text, MessageLineList& lines)
{
    lines.clear();
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && *p != '\0') {
        const char* const start = p;
        p = lineEnd(p, end);
        lines.emplace_back(start, std::size_t(p - start));
        if (p == end || *p == '\0')
            break;
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
            ++p;
        ++p;
        if (lines.back().empty()) // the header block ends here
            break;
    }
}

int FindHeaderLine(const MessageLineList& lines, std::string_view name)
{
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (line.empty())
            return -1;
        const std::size_t colon = line.find(':');
        if (colon != std::string_view::npos && equalIgnoringAsciiCase(line.substr(0, colon), name))
            return int(i);
    }
    return -1;
}

std::optional<std::string_view> subscriberAddress(std::string_view subjectLine)
{
    if (subjectLine.substr(std::min(SubscribeWordAt, subjectLine.size()), SubscribeWord.size()) != SubscribeWord)
        return std::nullopt;
    const std::size_t blank = subjectLine.rfind(' ');
    const std::string_view address = blank == std::string_view::npos ? subjectLine : subjectLine.substr(blank + 1);
    return address.substr(0, MaxAddressLength);
}

// The order is by byte and so depends on letter case: "Zoe" comes before "adam", as Z is 0x5A and
// a is 0x61.
void sortAddresses(TAddressList& addresses)
{
    // string_view compares its chars as unsigned values.
    addresses.sort([](QByteArrayView a, QByteArrayView b) {
        return std::string_view(a.data(), std::size_t(a.size())) < std::string_view(b.data(), std::size_t(b.size()));
    });
}

// Entries are equal only byte for byte, so spellings that differ in case both stay. The view does
// not own its bytes; those of the last kept entry must remain intact until the next comparison.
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

void runExtraction(TCustomMbxHandler& mbx, MessageLineList& lines, ExtractionWindow& window)
{
    window.display({QStringLiteral("Clear list")});
    window.clearAddressList();
    window.display({QStringLiteral("Reading EMail")});

    int read = 0;
    int found = 0;
    while (!mbx.EndOfMailbox()) {
        ++read;
        fillMessageLines(mbx.MessageText(), lines);
        const int subject = FindHeaderLine(lines, "SUBJECT");
        if (subject == -1) {
            window.display({QStringLiteral("Subject not found")});
        } else if (const auto address = subscriberAddress(lines[std::size_t(subject)])) {
            window.addressList().append(QByteArrayView(address->data(), qsizetype(address->size())));
            ++found;
        }
        mbx.NextMessage();
        window.showProgress(read, found, mbx.MessageCount());
    }

    // Nothing is processed from here to the end, so the rest of the report
    // reaches the display in one piece.
    TAddressList& addresses = window.addressList();
    sortAddresses(addresses);
    removeDuplicates(addresses);
    QStringList report{QStringLiteral("Sort list"), QStringLiteral("Remove duplicates"), QStringLiteral("Display list")};
    report.reserve(addresses.count() + 4);
    for (qsizetype i = 0; i < addresses.count(); ++i)
        report.append(QString::fromLatin1(addresses.view(i)));
    report.append(QStringLiteral("Total : ") + QString::number(addresses.count()));
    window.display(report);
}
