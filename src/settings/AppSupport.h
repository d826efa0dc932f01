#pragma once

#include <QString>

// Cuebrow keeps all of its files in home + "/Library/Application Support/Cuebrow", on every
// platform, so that the companion plugin and the app agree on one place.
namespace AppSupport {

inline constexpr const char *relativeFolder = "Library/Application Support/Cuebrow";

// The user's home folder: HOME, or the user database's when HOME is unset or unusable; empty
// when there is none, and then every path below is empty and every read or write fails.
QString homeFolder();

// The folder's path, computed from the current home on every call. The folder is created with
// its missing parents, private to the user; a failure to create it is left to the following read
// or write to report.
QString folderPath();

// folderPath() + "/" + fileName.
QString filePath(const QString &fileName);

// The same path, without creating the folder: for files that are only read, or whose writer
// creates the folder itself.
QString filePathWithoutCreating(const QString &fileName);

} // namespace AppSupport
