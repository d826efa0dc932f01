#pragma once

#include <QHash>
#include <QString>

// Reading the desktop entries (".desktop" files) through which desktops list installed programs.
namespace DesktopEntry {

// The unlocalised keys of the entry's "[Desktop Entry]" group; empty when it cannot be read.
// Read through the non-blocking, bounded read: an entry (or the file it links to) may be a pipe
// or a device.
QHash<QString, QString> read(const QString &path);

// The program an Exec line starts: its first word, which may be quoted.
QString programOf(const QString &exec);

} // namespace DesktopEntry
