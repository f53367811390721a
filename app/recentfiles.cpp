#include "recentfiles.h"

#include "app/mainwindow.h"
#include "app/paths.h"
#include "app/recentmenu.h"
#include "platform/inifile.h"

namespace recentfiles {

QList<QByteArray> recorded(QList<QByteArray> entries, const QByteArray& name)
{
    entries.resize(kSlots);
    QByteArray carried = name;
    for (QByteArray& slot : entries) {
        QByteArray read = slot == name ? QByteArray(kKillMe) : slot;
        slot = carried;
        carried = read;
    }
    return entries;
}

void updateOldies(const QString& name)
{
    IniFile ini(recentmenu::filePath());
    QList<QByteArray> entries;
    for (int k = 1; k <= kSlots; ++k)
        entries.append(ini.readString(kSection, QByteArray::number(k), QByteArray()));
    entries = recorded(entries, paths::toStored(name));
    for (int k = 1; k <= kSlots; ++k)
        ini.writeString(kSection, QByteArray::number(k), entries[k - 1]);
}

} // namespace recentfiles


void MainWindow::recordRecentFile(const QString& fileName)
{
    recentfiles::updateOldies(fileName);
}
