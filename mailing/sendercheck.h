#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

// The second part of Test: whether the From domain's DNS lets receivers
// trust mail from this server: its SPF record (a "v=spf1" TXT record), its
// DMARC record ("_dmarc." TXT) and policy, its MX; and warnings where large
// receivers are known to refuse or junk such mail. Advice only: it never
// stops a session or a run.
struct SenderCheck {
    QString fromAddress; // the From header: an address, or "Name <address>"
    QString loginUser;   // the user name the server signs in
    QString smtpHost;    // the server the mail goes through
    // The DNS server asked; null: the system's.
    QHostAddress nameserver;
    int timeoutMs = 5000; // for all lookups together

    // Lines of findings, then "Warning: …" lines; empty without a From domain.
    QStringList run() const;
};

// The domain of an address in a From header, lower case; empty without one.
QString fromDomain(const QString& from);
