#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Recording in the recent-files list (recentmenu::filePath(), section
// "Oldies", slots "1" (newest) to "10"; the first empty slot ends the
// list). Names keep their letter case and compare exactly.
namespace recentfiles {

inline constexpr int kSlots = 10;
// Stands in a slot for an older copy of a name just recorded again; the
// menu drops it because no file has that name.
inline constexpr char kKillMe[] = "kill me";
inline constexpr char kSection[] = "Oldies";

// The slots after recording name as the newest: every entry moves one slot
// down, an older copy of the name becomes kKillMe, slot 10's entry drops
// out. entries holds the values of slots 1 to 10 (missing ones empty).
QList<QByteArray> recorded(QList<QByteArray> entries, const QByteArray& name);

// Records a file name at the top of the list. Throws AppError "Unable to
// write to %s" when the file cannot be written.
void updateOldies(const QString& name);

} // namespace recentfiles
