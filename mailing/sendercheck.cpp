/*
 * Turns a From header into its domain, asks the DNS about that domain and words the answers as
 * lines of a report. SenderCheck::run() queues its queries in Lookups, starts them together, waits
 * once, and then reads each Answer by the index that add() gave for it. Findings and warnings are
 * gathered in separate lists, so that the warnings follow the findings whichever check raised
 * them. The two last checks compare names alone, so they are made even when the DNS gave no
 * answer.
 */
#include "sendercheck.h"

#include "platform/application.h"

#include <QDnsLookup>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Free mailbox providers, and what their own submission servers' names end
// with: their DMARC policies make receivers refuse or junk mail in their
// name that another server sent.
struct FreeMailProvider {
    // The domains are compared whole; the servers are endings, each with its leading dot, which
    // isServerOf() relies on.
    std::initializer_list<const char*> domains;
    std::initializer_list<const char*> servers;
};
const FreeMailProvider kFreeMail[] = {
    {{"gmail.com", "googlemail.com"}, {".gmail.com", ".google.com", ".googlemail.com"}},
    {{"outlook.com", "hotmail.com", "live.com", "msn.com"}, {".office365.com", ".outlook.com", ".live.com"}},
    {{"yahoo.com", "ymail.com", "rocketmail.com"}, {".yahoo.com"}},
    {{"aol.com"}, {".aol.com"}},
    {{"icloud.com", "me.com", "mac.com"}, {".me.com", ".icloud.com"}},
    {{"gmx.de", "gmx.net", "gmx.com"}, {".gmx.net", ".gmx.com"}},
    {{"web.de"}, {".web.de"}},
    {{"yandex.ru", "yandex.com"}, {".yandex.ru", ".yandex.com"}},
    {{"mail.ru"}, {".mail.ru"}},
    {{"proton.me", "protonmail.com"}, {".proton.me", ".protonmail.ch"}},
    {{"zoho.com"}, {".zoho.com"}},
};

const FreeMailProvider* freeMailProvider(const QString& domain)
{
    // The comparison is exact and case-sensitive: it counts on domainOf() having lowered the case,
    // and a subdomain of a listed domain does not match.
    for (const FreeMailProvider& p : kFreeMail)
        for (const char* d : p.domains)
            if (domain == QLatin1String(d))
                return &p;
    return nullptr;
}

bool isServerOf(const FreeMailProvider& provider, const QString& host)
{
    // The dot put in front lets an ending match the bare name too, but only at a label's start:
    // "gmail.com" becomes ".gmail.com" and matches, while "notgmail.com" becomes ".notgmail.com"
    // and does not.
    const QString name = QLatin1Char('.') + host.toLower();
    for (const char* server : provider.servers)
        if (name.endsWith(QLatin1String(server)))
            return true;
    return false;
}

// The answer of one lookup: its records' texts, or why there are none.
struct Answer {
    QStringList records;
    QString problem; // empty when the name answered (with or without records)
};

// The lookups run side by side, all bounded by one deadline.
class Lookups {
public:
    explicit Lookups(const QHostAddress& nameserver) : m_nameserver(nameserver) {}

    // Only prepares the lookup; run() starts it. Lookups are only ever appended, so the index
    // returned stays good for answer().
    int add(QDnsLookup::Type type, const QString& name)
    {
        auto lookup = std::make_unique<QDnsLookup>(type, name);
        if (!m_nameserver.isNull())
            lookup->setNameserver(m_nameserver);
        m_lookups.push_back(std::move(lookup));
        return int(m_lookups.size() - 1);
    }

    void run(int timeoutMs)
    {
        // All are started before the wait, so the slowest one sets the time taken, not their sum.
        // Those unfinished at the deadline are left for answer() to report.
        for (const auto& lookup : m_lookups)
            lookup->lookup();
        Application::waitFor(
            [this] {
                return std::all_of(m_lookups.begin(), m_lookups.end(), [](const auto& l) { return l->isFinished(); });
            },
            timeoutMs);
    }

    Answer answer(int index) const
    {
        const QDnsLookup& lookup = *m_lookups[size_t(index)];
        Answer a;
        if (!lookup.isFinished()) {
            a.problem = QStringLiteral("no answer from the DNS");
            return a;
        }
        // A name that does not exist counts as an answer: problem and records both stay empty, and
        // run() reports a missing record, not a failed check.
        if (lookup.error() != QDnsLookup::NoError && lookup.error() != QDnsLookup::NotFoundError) {
            a.problem = lookup.errorString();
            return a;
        }
        // A TXT lookup has only text records and an MX lookup only mail exchanges, so one of the
        // two loops finds nothing and the query's type need not be known here.
        for (const QDnsTextRecord& r : lookup.textRecords()) {
            QByteArray text;
            for (const QByteArray& part : r.values())
                text += part; // a long record comes in strings of 255 bytes
            a.records.append(QString::fromUtf8(text));
        }
        for (const QDnsMailExchangeRecord& r : lookup.mailExchangeRecords())
            a.records.append(r.exchange());
        return a;
    }

private:
    QHostAddress m_nameserver;
    std::vector<std::unique_ptr<QDnsLookup>> m_lookups;
};

// The tag must be the whole record or be followed by a space or semicolon: "v=spf1 -all" passes
// for "v=spf1", "v=spf10 -all" does not.
QStringList startingWith(const QStringList& records, const QString& tag)
{
    QStringList found;
    for (const QString& r : records) {
        const QString text = r.trimmed();
        if (text.compare(tag, Qt::CaseInsensitive) == 0 || text.startsWith(tag + QLatin1Char(' '), Qt::CaseInsensitive)
            || text.startsWith(tag + QLatin1Char(';'), Qt::CaseInsensitive))
            found.append(text);
    }
    return found;
}

// The value of tag "p" of a DMARC record, lower case.
QString dmarcPolicy(const QString& record)
{
    // Each part is tested from its start, so the subdomain policy "sp=" is not taken for "p=":
    // "v=DMARC1; sp=reject; p=None" gives "none". Without a "p=" part the result is empty, which
    // run() shows as "not set".
    for (const QString& part : record.split(QLatin1Char(';'))) {
        const QString tag = part.trimmed();
        if (tag.startsWith(QLatin1String("p="), Qt::CaseInsensitive))
            return tag.mid(2).trimmed().toLower();
    }
    return {};
}

QString domainOf(const QString& address)
{
    // The last "@" counts, as a quoted local part may hold one itself. Text without any gives an
    // empty domain, as for a sign-in name that is no address.
    const qsizetype at = address.lastIndexOf(QLatin1Char('@'));
    return at < 0 ? QString() : address.mid(at + 1).trimmed().toLower();
}

} // namespace

QString fromDomain(const QString& from)
{
    QString address = from.trimmed();
    // With angle brackets, only what stands between the last "<" and the next ">" is used, so an
    // "@" in the display name does no harm; without them the whole text is the address.
    const qsizetype open = address.lastIndexOf(QLatin1Char('<'));
    if (open >= 0)
        address = address.mid(open + 1).section(QLatin1Char('>'), 0, 0);
    QString domain = domainOf(address);
    // A domain is a name, nothing a DNS query could be made to carry further.
    for (const QChar c : domain)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-')))
            return {};
    return domain;
}

QStringList SenderCheck::run() const
{
    const QString domain = fromDomain(fromAddress);
    if (domain.isEmpty())
        return {};
    // No DNS holds it, and none is asked (RFC 6761 6.4).
    if (domain == QLatin1String("invalid") || domain.endsWith(QLatin1String(".invalid")))
        return {QStringLiteral("Sender check for %1:").arg(domain),
                QStringLiteral("Warning: %1 is a reserved name that never exists: set the From address to one of "
                               "your own")
                    .arg(domain)};
    // SPF and MX records stand at the domain itself, the DMARC record at its "_dmarc" name, hence
    // two TXT queries.
    Lookups lookups(nameserver);
    const int spf = lookups.add(QDnsLookup::TXT, domain);
    const int dmarc = lookups.add(QDnsLookup::TXT, QStringLiteral("_dmarc.") + domain);
    const int mx = lookups.add(QDnsLookup::MX, domain);
    lookups.run(timeoutMs);

    QStringList findings{QStringLiteral("Sender check for %1:").arg(domain)};
    QStringList warnings;
    const auto warn = [&](const QString& text) { warnings.append(QStringLiteral("Warning: ") + text); };

    const Answer spfAnswer = lookups.answer(spf);
    // A domain's TXT records serve many purposes, so the SPF ones are picked out before they are
    // counted.
    const QStringList spfRecords = startingWith(spfAnswer.records, QStringLiteral("v=spf1"));
    // The problem is tested first because a failed lookup has no records either, and would
    // otherwise be reported as a missing SPF record. The DMARC and MX checks below keep the same
    // order.
    if (!spfAnswer.problem.isEmpty())
        warn(QStringLiteral("SPF could not be checked: %1").arg(spfAnswer.problem));
    else if (spfRecords.isEmpty())
        warn(QStringLiteral("%1 has no SPF record (a TXT record \"v=spf1 ...\"): receivers cannot tell this "
                            "server's mail from forged mail; publish one that names the servers you send through")
                 .arg(domain));
    else if (spfRecords.size() > 1)
        warn(QStringLiteral("%1 has %2 SPF records, which receivers take as none: merge them into one")
                 .arg(domain)
                 .arg(spfRecords.size()));
    else
        findings.append(QStringLiteral("SPF: ") + spfRecords.first());

    const Answer dmarcAnswer = lookups.answer(dmarc);
    const QStringList dmarcRecords = startingWith(dmarcAnswer.records, QStringLiteral("v=DMARC1"));
    QString policy;
    if (!dmarcAnswer.problem.isEmpty())
        warn(QStringLiteral("DMARC could not be checked: %1").arg(dmarcAnswer.problem));
    else if (dmarcRecords.isEmpty())
        warn(QStringLiteral("%1 has no DMARC record (a TXT record at _dmarc.%1): large receivers ask bulk senders "
                            "for one, at least \"v=DMARC1; p=none\"")
                 .arg(domain));
    else {
        policy = dmarcPolicy(dmarcRecords.first());
        findings.append(QStringLiteral("DMARC: policy %1").arg(policy.isEmpty() ? QStringLiteral("not set") : policy));
    }

    const Answer mxAnswer = lookups.answer(mx);
    if (!mxAnswer.problem.isEmpty())
        warn(QStringLiteral("MX could not be checked: %1").arg(mxAnswer.problem));
    else if (mxAnswer.records.isEmpty())
        warn(QStringLiteral("%1 has no MX record: replies and bounces to the From address cannot arrive").arg(domain));
    else
        findings.append(QStringLiteral("MX: ") + mxAnswer.records.join(QStringLiteral(", ")));

    // Mail from gmail.com through smtp.gmail.com raises no warning here; the same From domain
    // through a server outside the provider's endings does.
    if (const FreeMailProvider* provider = freeMailProvider(domain); provider && !isServerOf(*provider, smtpHost))
        warn(QStringLiteral("%1 is a free mailbox provider's domain, and the mail goes through %2: %1's DMARC "
                            "policy lets receivers refuse or junk it; send through %1's own server, or from a "
                            "domain of your own")
                 .arg(domain, smtpHost));
    const QString loginDomain = domainOf(loginUser);
    // A sign-in name without a domain has nothing to compare and is passed over. Both domains are
    // in lower case already, but the match is exact, so a subdomain of the From domain counts as
    // different.
    if (!loginDomain.isEmpty() && loginDomain != domain)
        warn(QStringLiteral("The sign-in's domain (%1) differs from the From's (%2): DMARC passes only where %2's "
                            "SPF or DKIM covers this server")
                 .arg(loginDomain, domain));
    // The heading is in findings from the start, so a domain that was looked up gives at least
    // that line.
    return findings + warnings;
}
