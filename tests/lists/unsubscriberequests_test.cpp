/*
 * Messages asking to be taken off a list are turned into addresses, which are then removed from an
 * address list. One table holds both the header lines of each message and the expected result, so
 * the mailbox file and the expectations are built from the same rows. The addresses found go into
 * a Suppression, and that is applied to a list to show that the two halves fit together. A second
 * test looks at the subject alone, without a mailbox or a sender.
 */
#include "lists/mailboxreader.h"
#include "lists/subscriberextraction.h"
#include "lists/unsubscriberequests.h"
#include "mailbox/mbxhandler.h"
#include "platform/addrspec.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

struct Request {
    const char* headers; // the message's header lines, CR LF after each
    const char* address; // what it gives: nullptr for no request, "" for one without an address
};

// The requests people send, and what is no request at all.
const Request Requests[] = {
    {"Subject: UNSUBSCRIBE a1@x.example\r\n", "a1@x.example"},
    {"Subject: unsubscribe a2@x.example\r\n", "a2@x.example"},
    {"Subject: UNSUBSCRIBE <a3@x.example>\r\n", "a3@x.example"},
    {"Subject: UNSUBSCRIBE a4@x.example please\r\n", "a4@x.example"},
    {"Subject: UNSUBSCRIBE\ta5@x.example\r\n", "a5@x.example"},
    {"Subject: UNSUBSCRIBE\r\n a6@x.example\r\n", "a6@x.example"},                 // folded
    {"Subject: =?UTF-8?B?VU5TVUJTQ1JJQkUgYTdAeC5leGFtcGxl?=\r\n", "a7@x.example"}, // RFC 2047
    {"Subject: Re: UNSUBSCRIBE a8@x.example\r\n", "a8@x.example"},
    {"Subject: AW: Fwd: re: Unsubscribe please remove A9@x.example.\r\n", "A9@x.example"},
    {"From: Ten <a10@x.example>\r\nSubject: unsubscribe\r\n", "a10@x.example"}, // a bare reply: its sender
    {"From: nobody\r\nSubject: UNSUBSCRIBE me please\r\n", ""},
    {"Subject: UNSUBSCRIBE\r\n", ""},
    {"From: undisclosed-recipients:;\r\nSubject: UNSUBSCRIBE <angle@>\r\n", ""},
    {"Subject: SUBSCRIBE b@x.example\r\n", nullptr},
    {"Subject: Please UNSUBSCRIBE c@x.example\r\n", nullptr},
    {"Subject: UNSUBSCRIBEME d@x.example\r\n", nullptr},
};

QByteArray mboxOf(const Request* begin, const Request* end)
{
    QByteArray mbox;
    // Each message also names addresses that must not be used: the sender in the separator line
    // and the list in To. The row with a bare UNSUBSCRIBE and no From header gives no address, so
    // neither of them serves as a fallback.
    for (const Request* r = begin; r != end; ++r)
        mbox += QByteArray("From sender@x.example Thu Dec 31 20:00:00 2026\r\n") + r->headers
            + "To: list@x.example\r\n\r\nThe body.\r\n\r\n";
    return mbox;
}

} // namespace

TEST(UnsubscribeRequests, TheFormsPeopleWriteGiveTheirAddressAndNothingElseReachesTheFile)
{
    TempFolder dir;
    const QString path = dir.write("requests.mbox", mboxOf(std::begin(Requests), std::end(Requests)));
    TMbxHandler mbx;
    MailboxReader mailbox(path, mbx);
    const UnsubscribeRequests requests = unsubscribeRequests(mailbox);

    QStringList expected;
    int withoutAddress = 0;
    for (const Request& r : Requests) {
        // Three outcomes are told apart: an address is expected in the table's order, an empty
        // string only adds to the count, and nullptr leaves no trace. The table gives ten, three
        // and three of them.
        if (r.address && *r.address)
            expected.append(QString::fromLatin1(r.address));
        else if (r.address)
            ++withoutAddress;
    }
    EXPECT_EQ(requests.addresses, expected);
    EXPECT_EQ(requests.withoutAddress, withoutAddress);
    EXPECT_EQ(withoutAddressLine(requests.withoutAddress), "3 requests without an address, not used");
    for (const QString& address : requests.addresses)
        EXPECT_TRUE(addrspec::isAddrSpec(address)) << address.toStdString();

    // Each of the ten on the list leaves it, whatever form it wrote.
    TAddressList list;
    for (int i = 1; i <= 10; ++i)
        list.append(QByteArray("a") + QByteArray::number(i) + "@x.example");
    list.append(QByteArrayView("stays@x.example"));
    EXPECT_EQ(removeSuppressed(list, Suppression(requests.addresses)), 10);
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.text(0), "stays@x.example");
}

TEST(UnsubscribeRequests, TheAddressIsTheFirstAddrSpecAfterTheWord)
{
    // No value means the subject is no request, and an empty string means a request that names
    // nobody; the two must not be merged, since only the second is counted. Reply and forward
    // prefixes are skipped in any number and case, but other words before UNSUBSCRIBE, as in "Out
    // of office:", make it no request. A bare UNSUBSCRIBE is empty here, as the sender is not
    // known to this function.
    const struct {
        const char* subject;
        std::optional<QString> address;
    } cases[] = {
        {"UNSUBSCRIBE Ann Smith <ann@x.example>", QStringLiteral("ann@x.example")},
        {"UNSUBSCRIBE mailto:ann@x.example", QStringLiteral("ann@x.example")},
        {"UNSUBSCRIBE (ann@x.example), bob@x.example", QStringLiteral("ann@x.example")},
        {"UNSUBSCRIBE please, not ann@", QStringLiteral("")},
        {"   re:RE: Fwd:UNSUBSCRIBE ann@x.example", QStringLiteral("ann@x.example")},
        {"UNSUBSCRIBE", QStringLiteral("")},
        {"", std::nullopt},
        {"Re: Re:", std::nullopt},
        {"UN SUBSCRIBE ann@x.example", std::nullopt},
        {"Out of office: UNSUBSCRIBE ann@x.example", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(subjectUnsubscribeAddress(QString::fromLatin1(c.subject)), c.address) << c.subject;
}
