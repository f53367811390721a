#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

// The rule behind the extraction of subscriber addresses from a mailbox:
// people subscribe with a message whose subject is "SUBSCRIBE" and their
// address. The C++ standard library only, as the MBX reader beside it.
// (The mailbox reader in lists/ hands it each message's subject line.)

// The most characters an address keeps.
constexpr std::size_t MaxSubscriberAddressLength = 255;

// The address of a subject line that carries "SUBSCRIBE" right after
// "Subject: ", that is at characters 10 to 18: the text after the line's
// last blank, at most 255 characters (the whole line when it has no
// blank). Nothing else: no trimming, no unquoting; a tab is no separator.
std::optional<std::string_view> subscriberAddress(std::string_view subjectLine);
