/*
 * Turns the lines of an EHLO reply into a SmtpCapabilities record in one pass, skipping keywords
 * it does not know.
 */
#include "capabilities.h"

SmtpCapabilities parseEhloReply(const QStringList& lines)
{
    SmtpCapabilities caps;
    caps.esmtp = true;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // "250-KEYWORD params" or "250 KEYWORD params"
        const QStringList words = lines[i].mid(4).toUpper().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const QString& keyword = words.first();
        if (keyword == QLatin1String("STARTTLS")) {
            caps.startTls = true;
        } else if (keyword == QLatin1String("AUTH") || keyword.startsWith(QLatin1String("AUTH="))) {
            QStringList mechanisms = words.mid(1);
            // "AUTH=" has 5 characters, so "AUTH=LOGIN PLAIN" yields LOGIN and PLAIN. A server may
            // send both forms; the check below keeps each mechanism once, in the order first seen.
            if (keyword.size() > 5)
                mechanisms.prepend(keyword.mid(5));
            for (const QString& m : std::as_const(mechanisms))
                if (!caps.auth.contains(m))
                    caps.auth.append(m);
        } else if (keyword == QLatin1String("8BITMIME")) {
            caps.eightBitMime = true;
        } else if (keyword == QLatin1String("SMTPUTF8")) {
            caps.smtpUtf8 = true;
        } else if (keyword == QLatin1String("PIPELINING")) {
            caps.pipelining = true;
        } else if (keyword == QLatin1String("SIZE")) {
            bool ok = false;
            const qint64 limit = words.value(1).toLongLong(&ok);
            // SIZE without a usable number counts as 0, no fixed limit, and not as -1, which means
            // not offered.
            caps.size = ok && limit > 0 ? limit : 0;
        }
    }
    return caps;
}
