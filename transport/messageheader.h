#pragma once

#include <QDateTime>
#include <QString>

// Pieces of the message header that the client builds itself.
namespace messageheader {

// "ddd, d mmm yyyy hh:mm:ss +hhmm" with English day and month names
// whatever the locale, and the moment's offset from UTC (RFC 5322):
// Sun, 5 Mar 2000 14:03:07 +0100.
QString MessageDate(const QDateTime& moment);

// MessageDate of the current time, to the second.
QString CurrentMessageDate();

// The domain a Message-ID takes: the part of a From value after its last
// "@", up to a closing ">" or blank; empty when there is none.
QString MessageIdDomain(const QString& hdrFrom);

// A Message-ID unique to this message: "<" time "." counter "." random "@"
// domain ">".
QString NewMessageId(const QString& domain);

} // namespace messageheader
