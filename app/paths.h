#pragma once

#include <QString>

// Paths as the user types them into the main window's edits.
namespace paths {

// Everything up to and including the last separator ("/"; on Windows also
// "\" and ":"), or an empty string when there is none.
QString folderPart(const QString& path);

// True for a full path: starts with "/" (on Windows: holds ":\").
bool isFullPath(const QString& path);

// File names are stored in the settings and recent-files files in the
// encoding of the file system, so that every name the system allows
// survives the round trip.
QByteArray toStored(const QString& path);
QString fromStored(const QByteArray& stored);

} // namespace paths
