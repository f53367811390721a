#pragma once

#include <QStringList>
#include <QtGlobal>

// What a server offers in its reply to EHLO (RFC 5321 4.1.1.1): every line
// after the first names one extension and its parameters.
struct SmtpCapabilities {
    bool esmtp = false;        // the server answered EHLO
    bool startTls = false;     // STARTTLS (RFC 3207)
    QStringList auth;          // AUTH mechanisms, upper case (RFC 4954)
    qint64 size = -1;          // SIZE (RFC 1870): the largest message; 0 no fixed limit; -1 not offered
    bool eightBitMime = false; // 8BITMIME (RFC 6152)
    bool smtpUtf8 = false;     // SMTPUTF8 (RFC 6531)
    bool pipelining = false;   // PIPELINING (RFC 2920)
};

// The capabilities in the lines of a 250 reply to EHLO, codes included.
// Keywords are read in any letter case; the old form "AUTH=LOGIN" counts too.
SmtpCapabilities parseEhloReply(const QStringList& lines);
