#include "ui/ApplicationIcon.h"

#include "base/DesktopEntry.h"
#include "platform/SafeFile.h"
#include "settings/AppSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPixmap>
#include <QStandardPaths>

namespace {

// Icons are rarely more than a few hundred kilobytes; anything larger is not what it claims to
// be, and is read while the prompter waits.
constexpr qint64 maxIconBytes = 8 * 1024 * 1024;

QStringList desktopEntryFolders()
{
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    folders << QStringLiteral("/var/lib/flatpak/exports/share/applications")
            << AppSupport::homeFolder() +
                   QStringLiteral("/.local/share/flatpak/exports/share/applications")
            << QStringLiteral("/var/lib/snapd/desktop/applications");
    return folders;
}

QIcon iconNamed(const QString &icon)
{
    if (icon.isEmpty())
        return {};
    if (QFileInfo(icon).isAbsolute()) {
        // Loaded from bytes read here rather than by path, so that an icon file that is a pipe
        // or a device never blocks the interface.
        const SafeFile::ReadResult file = SafeFile::readRegularFile(icon, maxIconBytes);
        QPixmap pixmap;
        if (!file.ok() || !pixmap.loadFromData(file.bytes))
            return {};
        return QIcon(pixmap);
    }
    return QIcon::fromTheme(icon);
}

} // namespace

QIcon ApplicationIcon::forApplicationPath(const QString &applicationPath)
{
    if (applicationPath.isEmpty())
        return {};
    // A program known only by its desktop entry is named by the entry itself.
    if (applicationPath.endsWith(QLatin1String(".desktop")))
        return iconNamed(DesktopEntry::read(applicationPath).value(QStringLiteral("Icon")));
    const QFileInfo app(applicationPath);
    const QString appName = app.fileName().toLower();
    for (const QString &folder : desktopEntryFolders()) {
        const QFileInfoList entries =
            QDir(folder).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files);
        for (const QFileInfo &entry : entries) {
            const QHash<QString, QString> keys = DesktopEntry::read(entry.filePath());
            const QString program = DesktopEntry::programOf(keys.value(QStringLiteral("Exec")));
            const bool sameProgram = program == applicationPath ||
                                     QFileInfo(program).fileName().toLower() == appName ||
                                     entry.completeBaseName().toLower() == appName;
            if (!sameProgram)
                continue;
            const QIcon icon = iconNamed(keys.value(QStringLiteral("Icon")));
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
