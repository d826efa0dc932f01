#pragma once

#include <QCommandLineOption>
#include <QString>

// The command line's switch for starting Cuebrow with the desktop session (settings/Autostart).
namespace AutostartCommand {

// "--autostart on|off".
QCommandLineOption commandLineOption();
// Runs the switch for `value` with the running executable: prints the outcome (errors on stderr)
// and returns the process exit status (0 done, 1 failed, 2 a value other than on or off). Needs a
// QCoreApplication.
int runCommand(const QString &value);

} // namespace AutostartCommand
