#pragma once

#include <QString>

// Paths as the user types them into the main window's edits.
namespace paths {

// Everything up to and including the last separator ("/"; on Windows also
// "\" and ":"), or an empty string when there is none.
QString folderPart(const QString& path);

// True for a full path: starts with "/" (on Windows: holds ":\").
bool isFullPath(const QString& path);

} // namespace paths
