#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class IniFile;
class QMenu;

// The recent-files list and the "Recent Files" submenu built from it.
// The list is section "Oldies" of recentfilez.ini: slots "1" (newest) to
// "10", the first empty slot ending it; "11" stays empty. Names keep their
// letter case and compare exactly.
namespace recentfiles {

inline constexpr int kSlots = 10;
inline constexpr int lastShownSlot = 9; // slots shown in the menu
// Stands in a slot for an older copy of a name just recorded again; the
// menu drops it because no file has that name.
inline constexpr char kKillMe[] = "kill me";
inline constexpr char kSection[] = "Oldies";

// Full path of recentfilez.ini.
QString filePath();

// Recording.

// The slots after recording name as the newest: every entry moves one slot
// down, an older copy of the name becomes kKillMe, slot 10's entry drops
// out. entries holds the values of slots 1 to 10 (missing ones empty).
QStringList recorded(QStringList entries, const QString& name);

// Records a file name at the top of the list. Throws AppError "Unable to
// write to %s" when the file cannot be written.
void record(const QString& name);

// Removes every slot that holds name, the slots below moving up and "11"
// written empty. Throws AppError "Unable to write to %s" when the file cannot
// be written.
void forget(const QString& name);

// The menu.

// A slot's value, empty when the key is missing.
QString readSlot(const IniFile& file, int slot);

// Walks slots 1 to 9 and hands every listed file to addEntry, in slot order.
// A slot naming no existing file (the marker "kill me" included) is removed
// from the file, the slots below moving up and "11" written empty; the first
// empty slot ends the walk. A failed write throws AppError "Unable to write to
// %s" and ends the walk there, after the entries already handed over.
void collectEntries(IniFile& file, const std::function<void(int slot, const QString& path)>& addEntry);

// "&3 /home/me/clients.ema": the slot as the access key, then the path, whose
// own "&" are doubled so that the menu shows them.
QString caption(int slot, const QString& path);

// What an entry opens, from its extension (the last "." after the last
// separator) compared without regard to case: .ema, .csv and .tsv lists,
// .ems messages.
enum class EntryKind { AddressFile, MessageFile, Other };
EntryKind entryKind(const QString& path);

// Adds to the menu one item per entry of recentfilez.ini that
// collectEntries() hands over; an item's click calls onClick with its slot,
// guarded. Errors of collectEntries() pass through, leaving the items added so
// far.
void addEntries(QMenu& menu, const std::function<void(int slot)>& onClick);

} // namespace recentfiles
