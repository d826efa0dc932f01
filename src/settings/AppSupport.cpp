#include "settings/AppSupport.h"

#include "platform/SafeFile.h"

#include <QDir>
#include <QFileInfo>

namespace AppSupport {

namespace {
const QString folderName = QStringLiteral("cuebrow");

bool exists(const QString &path)
{
    // A dangling link is still the user's file: it is not replaced by a fresh one.
    return !path.isEmpty() && (QFileInfo::exists(path) || QFileInfo(path).isSymLink());
}
} // namespace

QString homeFolder()
{
    return SafeFile::homeFolder();
}

QString baseFolder(Folder folder)
{
    const QString variable =
        qEnvironmentVariable(folder == Folder::config ? "XDG_CONFIG_HOME" : "XDG_DATA_HOME");
    // Relative values are invalid and ignored, as the base directory rules say.
    if (!variable.isEmpty() && QDir::isAbsolutePath(variable))
        return QDir::cleanPath(variable);
    const QString home = homeFolder();
    if (home.isEmpty())
        return {};
    return home + (folder == Folder::config ? QStringLiteral("/.config")
                                            : QStringLiteral("/.local/share"));
}

QString folderPathWithoutCreating(Folder folder)
{
    const QString base = baseFolder(folder);
    return base.isEmpty() ? QString() : base + QLatin1Char('/') + folderName;
}

QString folderPath(Folder folder)
{
    const QString path = folderPathWithoutCreating(folder);
    // Private: the folder holds the user's scripts. An existing folder keeps its mode.
    if (!path.isEmpty())
        SafeFile::createPrivateFolder(path);
    return path;
}

QString legacyFilePath(const QString &fileName)
{
    if (fileName == QLatin1String("cuebrow.conf")) {
        const QString base = baseFolder(Folder::config);
        return base.isEmpty() ? QString() : base + QStringLiteral("/Cuebrow/Cuebrow.conf");
    }
    const QString home = homeFolder();
    if (home.isEmpty())
        return {};
    return home + QLatin1Char('/') + QLatin1String(legacyRelativeFolder) + QLatin1Char('/') +
           fileName;
}

QString filePathWithoutCreating(Folder folder, const QString &fileName)
{
    const QString base = folderPathWithoutCreating(folder);
    if (base.isEmpty())
        return {};
    const QString path = base + QLatin1Char('/') + fileName;
    if (exists(path))
        return path;
    const QString legacy = legacyFilePath(fileName);
    return exists(legacy) ? legacy : path;
}

QString filePath(Folder folder, const QString &fileName)
{
    const QString path = filePathWithoutCreating(folder, fileName);
    if (path.startsWith(folderPathWithoutCreating(folder) + QLatin1Char('/')))
        folderPath(folder);
    return path;
}

} // namespace AppSupport
