#pragma once

#include <QStringList>

// Earlier versions kept every file in home + "Library/Application Support/Cuebrow" and the
// telemetry identity in $XDG_CONFIG_HOME/Cuebrow/Cuebrow.conf. At start each of those files that
// is missing in its XDG folder is moved there; the folders left empty are removed.
namespace LegacyFolders {

// Runs the move; returns one line for each file moved, left in place or not movable (with the
// reason, and that the old file stays in use). Nothing to move means no lines, so a second start
// prints nothing.
QStringList moveToCurrentFolders();

} // namespace LegacyFolders
