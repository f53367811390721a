// Which list entries the client puts in RCPT TO:<…>.
#include "platform/addrspec.h"
#include "transport/headertext.h"

#include <gtest/gtest.h>

namespace {

TEST(AddrSpec, TakesAddressesAndRefusesWhatCouldChangeTheCommand)
{
    const struct {
        QString entry; // as the list holds it; "Name <…>" gives the part inside
        bool address;
    } cases[] = {
        {"ann@example.com", true},
        {"Ann Smith <ann@example.com>", true},
        {"ann+news@example.com", true},
        {"o'brien@example.ie", true},
        {"a..b@example.jp", true},  // left to the server that has the mailbox
        {"jörg@example.com", true}, // SMTPUTF8
        {"用户@例子.广告", true},
        {"ann@münchen.example", true},
        {"\"ann smith\"@example.com", true}, // a quoted local part may hold blanks
        {"\"a@b\"@example.com", true},
        {"\"a\\\"b\"@example.com", true},
        {"\"<x>\"@example.com", true},
        {"ann@[192.0.2.1]", true},
        {"ann@[IPv6:2001:db8::1]", true},
        {"", false},
        {"   ", false},
        {"<>", false},
        {"<", false},
        {">", false},
        {"a@example.net> NOTIFY=SUCCESS ORCPT=rfc822;x@evil.example", false},
        {"a@example.net NOTIFY=SUCCESS", false},
        {"a@example.net>", false},
        {"<a@example.net", false},
        {"a<b@example.net", false},
        {"no-at-sign", false},
        {"@example.net", false},
        {"ann@", false},
        {"ann@@example.net", false},
        {"a@b@example.net", false},
        {"ann smith@example.com", false},
        {"ann\t@example.com", false},
        {"ann@exa mple.com", false},
        {"ann@exa\r\nmple.com", false},
        {"ann\r@example.com", false},
        {QStringLiteral("ann@example.com") + QChar(0) + "x", false},
        {QStringLiteral("an") + QChar(0x7F) + "n@example.com", false},
        {QStringLiteral("an") + QChar(0x85) + "n@example.com", false},   // a C1 control: NEL
        {QStringLiteral("an") + QChar(0xA0) + "n@example.com", false},   // a no-break space
        {QStringLiteral("ann@exam") + QChar(0x2028) + "ple.com", false}, // a line separator
        {"ann@example..com", false},
        {"ann@.example.com", false},
        {"ann@example.com.", false},
        {"ann@exa_mple.com", false},
        {"ann@exa;mple.com", false},
        {"a(b)@example.com", false},
        {"a,b@example.com", false},
        {"a\\b@example.com", false},
        {"\"unclosed@example.com", false},
        {"\"a\"b\"@example.com", false},
        {"\"ends in a backslash\\\"@example.com", false},
        {"\"\r\"@example.com", false},
        {"ann@[192.0.2.1", false},
        {"ann@[]", false},
        {"ann@[a b]", false},
    };
    // A refused row passes whichever of the two steps rejects it, so the table fixes the result of
    // the pair. EXPECT lets the loop go on after a wrong row, and the printed entry tells which
    // one it was.
    for (const auto& c : cases)
        EXPECT_EQ(addrspec::isAddrSpec(headertext::addrSpec(c.entry)), c.address) << c.entry.toStdString();
}

} // namespace
