#include "ui/ApplicationIcon.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

QStringList desktopEntryFolders()
{
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    folders << QStringLiteral("/var/lib/flatpak/exports/share/applications")
            << QDir::homePath() + QStringLiteral("/.local/share/flatpak/exports/share/applications")
            << QStringLiteral("/var/lib/snapd/desktop/applications");
    return folders;
}

QIcon iconNamed(const QString &icon)
{
    if (icon.isEmpty())
        return {};
    if (QFileInfo(icon).isAbsolute())
        return QFileInfo::exists(icon) ? QIcon(icon) : QIcon();
    return QIcon::fromTheme(icon);
}

} // namespace

QIcon ApplicationIcon::forApplicationPath(const QString &applicationPath)
{
    if (applicationPath.isEmpty())
        return {};
    const QFileInfo app(applicationPath);
    const QString appName = app.fileName().toLower();
    for (const QString &folder : desktopEntryFolders()) {
        const QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files);
        for (const QFileInfo &entry : entries) {
            QSettings desktop(entry.filePath(), QSettings::IniFormat);
            desktop.beginGroup(QStringLiteral("Desktop Entry"));
            const QString exec = desktop.value(QStringLiteral("Exec")).toString();
            const QString program = exec.section(QLatin1Char(' '), 0, 0);
            const bool sameProgram = program == applicationPath
                                     || QFileInfo(program).fileName().toLower() == appName
                                     || entry.completeBaseName().toLower() == appName;
            if (!sameProgram)
                continue;
            const QIcon icon = iconNamed(desktop.value(QStringLiteral("Icon")).toString());
            if (!icon.isNull())
                return icon;
        }
    }
    return {};
}

QIcon ApplicationIcon::cuebrowIcon()
{
    // One folder per pixel size under :/icons, each holding the same file name.
    QIcon icon;
    const QDir sizes(QStringLiteral(":/icons"));
    for (const QString &size : sizes.entryList(QDir::Dirs))
        icon.addFile(sizes.filePath(size) + QStringLiteral("/app.cuebrow.Cuebrow.png"));
    return icon;
}
