#include "app/AutostartCommand.h"

#include "settings/Autostart.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

void printLine(std::FILE *stream, const QString &text)
{
    std::fprintf(stream, "%s\n", qPrintable(text));
    std::fflush(stream);
}

} // namespace

namespace AutostartCommand {

QCommandLineOption commandLineOption()
{
    return QCommandLineOption(QStringLiteral("autostart"),
                              QStringLiteral("Start Cuebrow with the desktop session (on) or not "
                                             "(off), then exit."),
                              QStringLiteral("on|off"));
}

int runCommand(const QString &value)
{
    Autostart::Result result;
    if (value == QLatin1String("on"))
        result = Autostart::enable(QCoreApplication::applicationFilePath());
    else if (value == QLatin1String("off"))
        result = Autostart::disable();
    else {
        printLine(stderr, QStringLiteral("--autostart takes on or off, not \"%1\".").arg(value));
        return 2;
    }
    printLine(result.ok ? stdout : stderr, result.message);
    return result.ok ? 0 : 1;
}

} // namespace AutostartCommand
