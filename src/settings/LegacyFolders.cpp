#include "settings/LegacyFolders.h"

#include "platform/FileMove.h"
#include "platform/SafeFile.h"
#include "settings/AppSupport.h"

#include <QDir>
#include <QFileInfo>

namespace LegacyFolders {

namespace {

bool exists(const QString &path)
{
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

// The folders an earlier version created, innermost first: each goes only once it is empty.
QStringList legacyFolders()
{
    const QString home = AppSupport::homeFolder();
    QStringList folders;
    if (!home.isEmpty()) {
        const QString cuebrow = home + QLatin1Char('/') + AppSupport::legacyRelativeFolder;
        folders << cuebrow << QFileInfo(cuebrow).path()
                << QFileInfo(QFileInfo(cuebrow).path()).path();
    }
    const QString settings =
        QFileInfo(AppSupport::legacyFilePath(QStringLiteral("cuebrow.conf"))).path();
    if (!settings.isEmpty() && settings != QLatin1String("."))
        folders << settings;
    return folders;
}

} // namespace

QStringList moveToCurrentFolders()
{
    QStringList lines;
    bool attempted = false;
    for (const AppSupport::KnownFile &known : AppSupport::knownFiles) {
        const QString name = QLatin1String(known.name);
        const QString from = AppSupport::legacyFilePath(name);
        if (from.isEmpty() || !exists(from))
            continue;
        attempted = true;
        const QString folder = AppSupport::folderPathWithoutCreating(known.folder);
        const QString to = folder + QLatin1Char('/') + name;
        if (exists(to)) {
            lines << QStringLiteral("Left %1 where it is: %2 exists and is the one in use")
                         .arg(from, to);
            continue;
        }
        QString error = SafeFile::createPrivateFolder(folder);
        FileMove::Result result;
        if (error.isEmpty()) {
            result = FileMove::moveFile(from, to);
            error = result.error;
        }
        if (!result.moved) {
            lines << QStringLiteral("Could not move %1 to %2: %3. Cuebrow goes on using %1")
                         .arg(from, to, error);
        } else if (!error.isEmpty()) {
            lines << QStringLiteral("Copied %1 to %2, but could not remove the old file: %3")
                         .arg(from, to, error);
        } else {
            lines << QStringLiteral("Moved %1 to %2").arg(from, to);
        }
    }
    if (!attempted)
        return lines;

    for (const QString &folder : legacyFolders()) {
        if (!QFileInfo(folder).isDir() || QFileInfo(folder).isSymLink())
            continue;
        if (FileMove::removeEmptyFolder(folder))
            continue;
        // Only the folder Cuebrow named for itself is worth a word; the parents may hold others'.
        if (folder == legacyFolders().constFirst()) {
            const QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden |
                                                            QDir::System | QDir::NoDotAndDotDot);
            lines << QStringLiteral("Kept %1: it still holds %2")
                         .arg(folder, left.join(QStringLiteral(", ")));
        }
    }
    return lines;
}

} // namespace LegacyFolders
