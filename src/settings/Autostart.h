#pragma once

#include <QByteArray>
#include <QString>

// Starting Cuebrow with the desktop session: an entry in the user's autostart folder
// ($XDG_CONFIG_HOME/autostart, ~/.config/autostart by default) that session managers run at
// login. Nothing else of the user's is touched. Plain file work, shared by the command line
// (--autostart) and the settings window.
namespace Autostart {

struct Result
{
    bool ok = false;
    QString message; // what was done, or why it failed
};

// The entry's path for the current environment (the file may not exist).
QString entryPath();
bool isEnabled();

// The Exec value that starts `executablePath`: plain "cuebrow" when that name on PATH is this very
// program (so a package upgrade keeps working), else the absolute path, quoted as desktop entries
// require. Empty when the path cannot be written into an entry (control characters).
QString execLine(const QString &executablePath);
// The whole entry for `executablePath`; empty when execLine() is.
QByteArray entryText(const QString &executablePath);

// Writes (or rewrites) the entry for `executablePath`, creating the folder when needed.
Result enable(const QString &executablePath);
// Removes the entry; succeeds when there was none.
Result disable();

} // namespace Autostart
