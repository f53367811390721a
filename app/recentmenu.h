#pragma once

#include <QString>
#include <functional>

class IniFile;
class QMenu;

// The logic behind the "Recent Files" submenu.
// The list is section "Oldies" of recentfilez.ini: slots "1" to "10" newest
// first, the first empty slot ending it; "11" stays empty.
namespace recentmenu {

inline constexpr int lastShownSlot = 9; // slots shown in the menu

// Full path of recentfilez.ini.
QString filePath();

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
// separator) compared without regard to case.
enum class EntryKind { AddressFile, MessageFile, Other };
EntryKind entryKind(const QString& path);

// Adds to the menu one item per entry of recentfilez.ini that
// collectEntries() hands over; an item's click calls onClick with its slot,
// guarded. Errors of collectEntries() pass through, leaving the items added so
// far.
void addEntries(QMenu& menu, const std::function<void(int slot)>& onClick);

} // namespace recentmenu
