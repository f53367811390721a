#pragma once

#include <QString>
#include <QStringList>

// Header fields as RFC 5322 and RFC 2047 want them on the wire: 7-bit,
// non-ASCII text as UTF-8 encoded-words, folded so that a line keeps to 78
// characters where it can and never passes 998. Each field comes back as
// its physical lines, the first "Name: …", every later one starting with a
// blank (a folded field).
namespace headertext {

// An unstructured field (Subject): ASCII text goes as it is, folded at its
// own blanks, but for blanks it starts with, which go in an encoded-word
// with its first word (a reader takes those before the value for the
// separator); text with any other character (or with what would read as an
// encoded-word, or that cannot be folded within 998) as encoded-words.
QStringList unstructured(const QString& name, const QString& text);

// An address field (From, To): "Name <local@domain>" or a bare address. The
// display name is quoted when it holds specials, encoded when it is not
// ASCII; the domain goes in its IDNA A-label form. A value that is not of
// that shape goes as it is.
QStringList address(const QString& name, const QString& value);

// The address of a field's value or of an envelope argument: the part
// inside "<…>" when there is one, else the whole (trimmed).
QString addrSpec(const QString& value);

// local@domain with the domain as IDNA A-labels (RFC 5891); an address
// literal or a domain that has no A-label form is left as it is.
QString asciiDomain(const QString& address);

// True when the part before the last "@" holds a non-ASCII character: such
// an address needs SMTPUTF8 (RFC 6531).
bool needsSmtpUtf8(const QString& address);

bool isAscii(const QString& text);

} // namespace headertext
