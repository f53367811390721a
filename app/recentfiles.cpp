#include "app/recentfiles.h"

#include "platform/application.h"
#include "platform/guard.h"
#include "platform/inifile.h"
#include "platform/paths.h"

#include <QFileInfo>
#include <QMenu>

namespace recentfiles {

namespace {

QString key(int slot)
{
    return QString::number(slot);
}

void writeSlot(IniFile& file, int slot, const QString& value)
{
    file.writeString(kSection, key(slot), value);
}

// Closes the gap at a slot: every slot below moves up one, the last one
// receiving the always empty "11", which is then written empty.
void removeSlot(IniFile& file, int slot)
{
    // Goes upward, so each slot is read before it is overwritten; for slot 9, 9 takes 10's value
    // and 10 takes the empty 11.
    for (int j = slot; j <= kSlots; ++j)
        writeSlot(file, j, readSlot(file, j + 1));
    writeSlot(file, kSlots + 1, QString());
}

bool fileExists(const QString& path)
{
    return QFileInfo(path).isFile();
}

} // namespace

QString filePath()
{
    return Application::dataFolder() + QStringLiteral("/recentfilez.ini");
}

QStringList recorded(QStringList entries, const QString& name)
{
    // Pads a short list with empty slots, so that the shift below has room for the new name.
    entries.resize(kSlots);
    QString carried = name;
    for (QString& slot : entries) {
        // Recording b over a, b, c gives b, a, "kill me", c: the old copy is replaced, not closed
        // up, so later entries still move down one.
        QString read = slot == name ? QString::fromLatin1(kKillMe) : slot;
        slot = carried;
        carried = read;
    }
    return entries;
}

void record(const QString& name)
{
    IniFile ini(filePath());
    QStringList entries;
    for (int k = 1; k <= kSlots; ++k)
        entries.append(readSlot(ini, k));
    entries = recorded(entries, name);
    for (int k = 1; k <= kSlots; ++k)
        ini.writeString(kSection, key(k), entries[k - 1]);
}

void forget(const QString& name)
{
    IniFile file(filePath());
    for (int slot = 1; slot <= kSlots; ++slot) {
        // Repeats on the same slot because the entry that moved up may be the name again. An empty
        // name must be kept out: it would match an empty slot, which stays empty after removal,
        // and the loop would not end.
        while (!name.isEmpty() && readSlot(file, slot) == name)
            removeSlot(file, slot);
    }
}

QString readSlot(const IniFile& file, int slot)
{
    return file.readString(kSection, key(slot), QString());
}

void collectEntries(IniFile& file, const std::function<void(int slot, const QString& path)>& addEntry)
{
    for (int slot = 1; slot <= lastShownSlot; ++slot) {
        QString path = readSlot(file, slot);
        // The entry moved up into this slot is checked in turn, until one exists or the slot is
        // empty.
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
    const QString name = path.mid(paths::folderPart(path).size());
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return EntryKind::Other;
    const QString ext = name.mid(dot).toLower();
    if (ext == QLatin1String(".ema") || ext == QLatin1String(".csv") || ext == QLatin1String(".tsv"))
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
        // The lambda copies onClick because clicks come after this call has returned.
        QObject::connect(item, &QAction::triggered, &menu, guarded([onClick, slot] { onClick(slot); }));
    });
}

} // namespace recentfiles
