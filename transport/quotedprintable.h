#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

// Quoted-printable (RFC 2045 6.7), line by line: the wire lines of one body
// line, or of one piece of it, each at most 76 characters. Printable ASCII
// goes as it is but "=", a blank at the end of the line, and a "." that
// would start a wire line (=2E, so that no relay can take it for the end of
// the message); every other byte as =XX.
namespace quotedprintable {

// continues: more of the same line follows, so the last wire line ends
// with a soft line break ("=") instead of ending the line.
QList<QByteArray> encodeLine(QByteArrayView line, bool continues);

} // namespace quotedprintable
