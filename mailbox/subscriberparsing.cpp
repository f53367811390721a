#include "mailbox/subscriberparsing.h"

#include <algorithm>

namespace {

constexpr std::string_view SubscribeWord = "SUBSCRIBE";
constexpr std::size_t RequestWordAt = 9; // right after "Subject: "

} // namespace

std::optional<std::string_view> subscriberAddress(std::string_view subjectLine)
{
    if (subjectLine.substr(std::min(RequestWordAt, subjectLine.size()), SubscribeWord.size()) != SubscribeWord)
        return std::nullopt;
    const std::size_t blank = subjectLine.rfind(' ');
    const std::string_view address = blank == std::string_view::npos ? subjectLine : subjectLine.substr(blank + 1);
    return address.substr(0, MaxSubscriberAddressLength);
}
