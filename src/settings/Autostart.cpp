#include "settings/Autostart.h"

#include "platform/BundleInfo.h"
#include "platform/SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>

namespace {

const QString programName = QStringLiteral("cuebrow");

bool hasControlCharacter(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// An argument of an Exec key: quoted when it holds a character the launcher would otherwise
// split on or expand; inside the quotes ", `, $ and \ take a backslash.
QString quoteArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\"'\\><~|&;$*?#()`");
    const bool needsQuotes =
        argument.isEmpty() ||
        std::any_of(argument.begin(), argument.end(), [](QChar c) { return reserved.contains(c); });
    if (!needsQuotes)
        return argument;
    QString quoted = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

// A string value of a desktop entry: backslashes are escaped (read before the Exec quoting) and
// a percent sign would start a field code.
QString escapeValue(const QString &value, bool isExec)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    if (isExec)
        escaped.replace(QLatin1Char('%'), QStringLiteral("%%"));
    return escaped;
}

// The program as the launcher should find it: its name when PATH leads to this very file.
QString program(const QString &executablePath)
{
    const QString self = QFileInfo(executablePath).canonicalFilePath();
    const QString onPath = QStandardPaths::findExecutable(programName);
    if (!self.isEmpty() && !onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == self)
        return programName;
    return self.isEmpty() ? QFileInfo(executablePath).absoluteFilePath() : self;
}

} // namespace

namespace Autostart {

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + BundleInfo::identifier() + QStringLiteral(".desktop");
}

bool isEnabled()
{
    return QFileInfo(entryPath()).isFile();
}

QString execLine(const QString &executablePath)
{
    const QString path = program(executablePath);
    if (hasControlCharacter(path))
        return {};
    return escapeValue(quoteArgument(path), true);
}

QByteArray entryText(const QString &executablePath)
{
    const QString exec = execLine(executablePath);
    if (exec.isEmpty())
        return {};
    // TryExec lets the session skip the entry quietly once Cuebrow is uninstalled.
    const QString text =
        QStringLiteral("[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Cuebrow\n"
                       "Comment=Start the teleprompter with the session\n"
                       "Exec=%1\n"
                       "TryExec=%2\n"
                       "Icon=%3\n"
                       "Terminal=false\n"
                       "StartupWMClass=Cuebrow\n"
                       "X-GNOME-Autostart-enabled=true\n")
            .arg(exec, escapeValue(program(executablePath), false), BundleInfo::identifier());
    return text.toUtf8();
}

Result enable(const QString &executablePath)
{
    const QString path = entryPath();
    const QByteArray text = entryText(executablePath);
    if (text.isEmpty())
        return {false, QStringLiteral("Cannot start %1 with the session: its path holds a control "
                                      "character.")
                           .arg(executablePath)};
    // Missing folders are the user's alone whatever the umask: anyone who may write into
    // ~/.config/autostart may make the session start a program of their choice.
    const QString folder = QFileInfo(path).path();
    if (const QString error = SafeFile::createPrivateFolder(folder); !error.isEmpty())
        return {false, QStringLiteral("Could not create the folder %1: %2").arg(folder, error)};
    const SafeFile::WriteResult written = SafeFile::writeAtomically(path, text);
    if (!written.ok)
        return {false, QStringLiteral("Could not write %1: %2").arg(path, written.error)};
    return {true, QStringLiteral("Cuebrow will start with the session (%1).").arg(path)};
}

Result disable()
{
    const QString path = entryPath();
    const QFileInfo entry(path);
    if (!entry.exists() && !entry.isSymLink())
        return {true, QStringLiteral("Cuebrow does not start with the session.")};
    QFile file(path);
    if (!file.remove())
        return {false, QStringLiteral("Could not remove %1: %2").arg(path, file.errorString())};
    return {true,
            QStringLiteral("Cuebrow no longer starts with the session (removed %1).").arg(path)};
}

} // namespace Autostart
