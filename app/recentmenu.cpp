/*
 * Fills a menu from the recent-files list in the ini file, and drops entries whose files are gone
 * as it goes. Names are stored as bytes in the system's file name encoding and decoded on reading,
 * so both directions have to stay paired. Nothing here records a new name.
 */
#include "app/recentmenu.h"

#include "platform/application.h"
#include "platform/guard.h"
#include "platform/inifile.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include <algorithm>

namespace recentmenu {

namespace {

const QByteArray section = QByteArrayLiteral("Oldies");

QByteArray key(int slot)
{
    return QByteArray::number(slot);
}

void writeSlot(IniFile& file, int slot, const QString& value)
{
    file.writeString(section, key(slot), QFile::encodeName(value));
}

// Closes the gap at a slot: every slot below moves up one, the last one
// receiving the always empty "11", which is then written empty.
void removeSlot(IniFile& file, int slot)
{
    for (int j = slot; j <= lastSlot; ++j)
        writeSlot(file, j, readSlot(file, j + 1));
    writeSlot(file, lastSlot + 1, QString());
}

bool fileExists(const QString& path)
{
    return QFileInfo(path).isFile();
}

qsizetype lastSeparator(const QString& path)
{
    qsizetype at = path.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    // A separator that is absent gives -1, so the largest index is the last separator of whichever
    // kind.
    at = std::max({at, path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char(':'))});
#endif
    return at;
}

} // namespace

QString filePath()
{
    return Application::dataFolder() + QStringLiteral("/recentfilez.ini");
}

QString readSlot(const IniFile& file, int slot)
{
    // Undoes the encodeName() of writeSlot(); a missing key decodes to an empty path, which ends
    // the walk in collectEntries().
    return QFile::decodeName(file.readString(section, key(slot), QByteArray()));
}

void collectEntries(IniFile& file, const std::function<void(int slot, const QString& path)>& addEntry)
{
    for (int slot = 1; slot <= lastShownSlot; ++slot) {
        QString path = readSlot(file, slot);
        // Stays on the slot while removal brings up another missing file: with two missing files
        // ahead of x, slot 1 holds x after two rounds.
        while (!path.isEmpty() && !fileExists(path)) {
            removeSlot(file, slot);
            path = readSlot(file, slot);
        }
        if (path.isEmpty())
            return;
        addEntry(slot, path);
    }
}

QString caption(int slot, const QString& path)
{
    QString shown = path;
    shown.replace(QLatin1Char('&'), QLatin1String("&&"));
    return QLatin1Char('&') + QString::number(slot) + QLatin1Char(' ') + shown;
}

EntryKind entryKind(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last separator belongs to a folder: in "/a.ems/list" the dot is at 2 and
    // the separator at 6, so the entry has no extension.
    if (dot < 0 || dot < lastSeparator(path))
        return EntryKind::Other;
    const QString ext = path.mid(dot).toLower();
    if (ext == QLatin1String(".ema"))
        return EntryKind::AddressFile;
    if (ext == QLatin1String(".ems"))
        return EntryKind::MessageFile;
    return EntryKind::Other;
}

void addEntries(QMenu& menu, const std::function<void(int slot)>& onClick)
{
    IniFile file(filePath());
    collectEntries(file, [&](int slot, const QString& path) {
        QAction* item = menu.addAction(caption(slot, path));
        // The click carries the slot number, not the path, so it means this entry only while the
        // list stays unchanged. With the menu as context, the connection ends when the menu is
        // destroyed.
        QObject::connect(item, &QAction::triggered, &menu, guarded([onClick, slot] { onClick(slot); }));
    });
}

} // namespace recentmenu
