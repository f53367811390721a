#include "pkce.h"

#include <QCryptographicHash>
#include <QList>
#include <QRandomGenerator>

namespace pkce {

namespace {
constexpr auto kUrlSafe = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;
}

QByteArray randomText(int count)
{
    QList<quint32> words((count + 3) / 4);
    QRandomGenerator::system()->generate(words.begin(), words.end());
    const QByteArray bytes(reinterpret_cast<const char*>(words.constData()), count);
    return bytes.toBase64(kUrlSafe);
}

QByteArray challengeOf(const QByteArray& verifier)
{
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(kUrlSafe);
}

Pair make()
{
    const QByteArray verifier = randomText(32); // 256 bits, as RFC 7636 7.1 advises
    return {verifier, challengeOf(verifier)};
}

} // namespace pkce
