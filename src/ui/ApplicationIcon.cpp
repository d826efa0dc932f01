#include "ui/ApplicationIcon.h"

#include "platform/SafeFile.h"
#include "settings/AppSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QPixmap>
#include <QStandardPaths>

namespace {

// Desktop entries are a few kilobytes and icons rarely more than a few hundred; anything larger
// is not what it claims to be, and is read while the prompter waits.
constexpr qint64 maxDesktopEntryBytes = 256 * 1024;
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

// The unlocalised keys of the entry's "[Desktop Entry]" group. Read through the non-blocking,
// bounded read: an entry (or the file it links to) may be a pipe or a device.
QHash<QString, QString> desktopEntry(const QString &path)
{
    QHash<QString, QString> keys;
    const SafeFile::ReadResult file = SafeFile::readRegularFile(path, maxDesktopEntryBytes);
    if (!file.ok())
        return keys;
    bool inMainGroup = false;
    for (const QByteArray &rawLine : file.bytes.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inMainGroup || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        if (!keys.contains(key))
            keys.insert(key, line.mid(equals + 1).trimmed());
    }
    return keys;
}

// The program an Exec line starts: its first word, which may be quoted.
QString programOf(const QString &exec)
{
    if (exec.startsWith(QLatin1Char('"'))) {
        const qsizetype end = exec.indexOf(QLatin1Char('"'), 1);
        return end < 0 ? exec.mid(1) : exec.mid(1, end - 1);
    }
    return exec.section(QLatin1Char(' '), 0, 0);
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
    const QFileInfo app(applicationPath);
    const QString appName = app.fileName().toLower();
    for (const QString &folder : desktopEntryFolders()) {
        const QFileInfoList entries =
            QDir(folder).entryInfoList({QStringLiteral("*.desktop")}, QDir::Files);
        for (const QFileInfo &entry : entries) {
            const QHash<QString, QString> keys = desktopEntry(entry.filePath());
            const QString program = programOf(keys.value(QStringLiteral("Exec")));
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
