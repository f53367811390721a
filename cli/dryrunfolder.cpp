/*
 * Prepares the folder of a dry run and writes each captured message into it as a pair of files.
 * prepare() has to succeed first, because write() does not create the folder. One running counter
 * numbers the pairs, so two recipients whose cleaned addresses are equal still get different
 * names. A failed write clears a flag that is never set again.
 */
#include "cli/dryrunfolder.h"

#include "cli/consoleprompts.h"
#include "platform/fileio.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Long enough for any real address, short enough for any file system's names.
constexpr qsizetype kLongestName = 200;

QString addressOf(const QByteArray& rcptTo)
{
    // For "RCPT TO:<a@b>", open is 8 and close is 12, so mid(9, 3) gives "a@b"; without a
    // bracketed pair the result is empty.
    const qsizetype open = rcptTo.indexOf('<');
    const qsizetype close = rcptTo.lastIndexOf('>');
    return open >= 0 && close > open ? QString::fromUtf8(rcptTo.mid(open + 1, close - open - 1)) : QString();
}

} // namespace

QString DryRunFolder::prepare() const
{
    const QFileInfo folder(m_path);
    if (folder.isSymLink())
        return QStringLiteral("Cannot use %1 for the dry run: a symbolic link").arg(m_path);
    if (!QDir().mkpath(m_path) || !QFileInfo(m_path).isDir())
        return QStringLiteral("Cannot create the folder %1 for the dry run").arg(m_path);
    return {};
}

QString DryRunFolder::fileNameSafe(const QString& address)
{
    QString name;
    for (const QChar c : address.left(kLongestName)) {
        // "a/b@c" becomes "a_b@c": a slash in an address must not turn into a path separator.
        const bool kept = (c.isLetterOrNumber() && c.unicode() < 128) || QStringLiteral(".@+-").contains(c);
        name += kept ? c : QLatin1Char('_');
    }
    return name;
}

bool DryRunFolder::write(const CaptureSocket::Message& message)
{
    // The counter moves before the write, so a message that fails still uses up its number.
    const QString base = m_path + QLatin1Char('/') + QStringLiteral("%1").arg(++m_written, 6, 10, QLatin1Char('0'))
        + QLatin1Char('-') + fileNameSafe(addressOf(message.rcptTo));
    try {
        fileio::saveFile(base + QStringLiteral(".eml"), message.data);
        fileio::saveFile(base + QStringLiteral(".envelope"), message.mailFrom + ' ' + message.rcptTo + '\n');
        return true;
    } catch (const std::exception& e) {
        ConsolePrompts::tell(QString::fromUtf8(e.what()));
        m_allWritten = false;
        return false;
    }
}
