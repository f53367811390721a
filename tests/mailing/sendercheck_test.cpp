// The sender check against a real DNS server on a loopback address
// (dnsmasq with the records of each case).
#include "mailing/sendercheck.h"
#include "tests/support/dnsmasq.h"
#include "tests/support/testsupport.h"

#include <gtest/gtest.h>

namespace {

testsupport::Dnsmasq::Records records()
{
    return {{"good.test,v=spf1 ip4:127.0.0.1 -all", "_dmarc.good.test,v=DMARC1; p=reject; rua=mailto:d@good.test",
             "twospf.test,v=spf1 -all", "twospf.test,v=spf1 a -all", "twospf.test,some other text",
             "gmail.com,v=spf1 redirect=_spf.google.com", "_dmarc.gmail.com,v=DMARC1; p=none; sp=quarantine"},
            {"good.test,mx.good.test,10", "twospf.test,mx.twospf.test,10", "gmail.com,gmail-smtp-in.l.google.com,5"}};
}

} // namespace

TEST(SenderCheck, ReportsTheFromDomainsRecordsAndWarnsWhereReceiversWouldNotTrustTheMail)
{
    testsupport::Dnsmasq dns(records());
    if (!dns.ok())
        GTEST_SKIP() << dns.reason().toStdString();
    const struct {
        const char* name;
        const char* from;
        const char* login;
        const char* host;
        QStringList report;
    } cases[] = {
        {"all records, aligned",
         "Ann <ann@Good.test>",
         "ann@good.test",
         "smtp.good.test",
         {"Sender check for good.test:", "SPF: v=spf1 ip4:127.0.0.1 -all", "DMARC: policy reject", "MX: mx.good.test"}},
        {"no records",
         "bo@bare.test",
         "bo@bare.test",
         "smtp.bare.test",
         {"Sender check for bare.test:",
          "Warning: bare.test has no SPF record (a TXT record \"v=spf1 ...\"): receivers cannot tell this server's "
          "mail from forged mail; publish one that names the servers you send through",
          "Warning: bare.test has no DMARC record (a TXT record at _dmarc.bare.test): large receivers ask bulk senders "
          "for one, at least \"v=DMARC1; p=none\"",
          "Warning: bare.test has no MX record: replies and bounces to the From address cannot arrive"}},
        {"two SPF records",
         "cy@twospf.test",
         "",
         "smtp.twospf.test",
         {"Sender check for twospf.test:", "MX: mx.twospf.test",
          "Warning: twospf.test has 2 SPF records, which receivers take as none: merge them into one",
          "Warning: twospf.test has no DMARC record (a TXT record at _dmarc.twospf.test): large receivers ask bulk "
          "senders for one, at least \"v=DMARC1; p=none\""}},
        {"free mail through another server, another login domain",
         "x@gmail.com",
         "x@other.test",
         "smtp.other.test",
         {"Sender check for gmail.com:", "SPF: v=spf1 redirect=_spf.google.com", "DMARC: policy none",
          "MX: gmail-smtp-in.l.google.com",
          // NOLINTNEXTLINE(bugprone-suspicious-missing-comma): one warning, written over three lines
          "Warning: gmail.com is a free mailbox provider's domain, and the mail goes through smtp.other.test: "
          "gmail.com's DMARC policy lets receivers refuse or junk it; send through gmail.com's own server, or from a "
          "domain of your own",
          "Warning: The sign-in's domain (other.test) differs from the From's (gmail.com): DMARC passes only where "
          "gmail.com's SPF or DKIM covers this server"}},
        {"free mail through its own server",
         "x@gmail.com",
         "x@gmail.com",
         "smtp.gmail.com",
         {"Sender check for gmail.com:", "SPF: v=spf1 redirect=_spf.google.com", "DMARC: policy none",
          "MX: gmail-smtp-in.l.google.com"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SenderCheck check{QString::fromUtf8(c.from), QString::fromUtf8(c.login), QString::fromUtf8(c.host),
                          dns.address()};
        EXPECT_EQ(check.run(), c.report);
    }
}

TEST(SenderCheck, ADnsServerThatDoesNotAnswerLeavesTheCheckUndone)
{
    // An address of the loopback net where nothing listens.
    SenderCheck check{QStringLiteral("a@good.test"),
                      {},
                      QStringLiteral("smtp.good.test"),
                      QHostAddress(QStringLiteral("127.254.254.254"))};
    check.timeoutMs = 2000;
    const QStringList report = check.run();
    ASSERT_EQ(report.size(), 4);
    for (const char* record : {"SPF", "DMARC", "MX"})
        EXPECT_EQ(report.filter(QStringLiteral("Warning: %1 could not be checked: ").arg(QLatin1String(record))).size(),
                  1)
            << report.join('\n').toStdString();
}

TEST(SenderCheck, OnlyADomainNameIsLookedUp)
{
    const struct {
        const char* from;
        const char* domain;
    } cases[] = {
        {"a@Example.COM", "example.com"},
        {"Ann Lee <ann@mail.example.org>", "mail.example.org"},
        {"no address", ""},
        {"a@exa mple.com", ""},
        {"a@x.test\\0evil", ""},
        {"\"a@b\" <c@d.test>", "d.test"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fromDomain(QString::fromUtf8(c.from)), QLatin1String(c.domain)) << c.from;
}
