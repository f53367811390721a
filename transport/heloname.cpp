/*
 * Settles the name the client greets a server with, by syntax alone and without any lookup. choose
 * tries the typed name, then the host name, and falls back on a literal built from the local
 * address. That last step can yield an empty string, so a caller must be ready for one.
 */
#include "heloname.h"

#include "transport/headertext.h"
#include "transport/smtptext.h"

#include <QHostAddress>
#include <QStringList>
#include <QUrl>

namespace heloname {

namespace {

bool isLabel(const QString& label)
{
    if (label.isEmpty() || label.size() > 63 || label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
        return false;
    // isLetterOrNumber accepts letters of every script, so the limit of 127 is what keeps a label
    // ASCII.
    for (const QChar c : label)
        if (c.unicode() > 127 || !(c.isLetterOrNumber() || c == QLatin1Char('-')))
            return false;
    return true;
}

bool allDigits(const QString& text)
{
    for (const QChar c : text)
        if (!c.isDigit())
            return false;
    return true;
}

} // namespace

bool isDomain(const QString& name)
{
    if (name.size() > 253)
        return false;
    const QStringList labels = name.split(QLatin1Char('.'));
    // An empty last label counts as all digits, so a name with a trailing dot is refused here, as
    // is a bare dotted IPv4 address.
    if (labels.size() < 2 || allDigits(labels.last()))
        return false;
    for (const QString& label : labels)
        if (!isLabel(label))
            return false;
    return true;
}

bool isAddressLiteral(const QString& name)
{
    if (!name.startsWith(QLatin1Char('[')) || !name.endsWith(QLatin1Char(']')))
        return false;
    QString inner = name.mid(1, name.size() - 2);
    const bool v6 = inner.startsWith(QLatin1String("IPv6:"));
    if (v6)
        inner = inner.mid(5);
    QHostAddress address;
    if (!address.setAddress(inner))
        return false;
    const auto protocol = address.protocol();
    // The tag and the address family must agree. QHostAddress also reads shorter IPv4 forms such
    // as 127.1, hence the count of three dots.
    return v6 ? protocol == QAbstractSocket::IPv6Protocol
              : protocol == QAbstractSocket::IPv4Protocol && inner.count(QLatin1Char('.')) == 3;
}

QString addressLiteral(const QString& address)
{
    QHostAddress host(address);
    host.setScopeId(QString()); // a zone means nothing to the server
    if (host.protocol() == QAbstractSocket::IPv4Protocol)
        return QLatin1Char('[') + host.toString() + QLatin1Char(']');
    if (host.protocol() == QAbstractSocket::IPv6Protocol)
        return QStringLiteral("[IPv6:") + host.toString() + QLatin1Char(']');
    return QString();
}

QString choose(const QString& signOn, const QString& hostName, const QString& localAddress)
{
    const QString typed = smtptext::trimmed(signOn);
    // toAce returns an empty string for a name it cannot convert; that fails both checks below,
    // and the host name gets its turn.
    QString name = headertext::isAscii(typed) ? typed : QString::fromLatin1(QUrl::toAce(typed));
    if (isDomain(name) || isAddressLiteral(name))
        return name;
    if (isDomain(hostName))
        return hostName;
    return addressLiteral(localAddress);
}

} // namespace heloname
