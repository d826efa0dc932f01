#include "settings/AppSupport.h"

#include "platform/SafeFile.h"

namespace AppSupport {

namespace {
QString folder()
{
    const QString home = SafeFile::homeFolder();
    if (home.isEmpty())
        return {};
    return home + QLatin1Char('/') + QLatin1String(relativeFolder);
}
} // namespace

QString homeFolder()
{
    return SafeFile::homeFolder();
}

QString folderPath()
{
    const QString path = folder();
    // Private: the folder holds the user's scripts. An existing folder keeps its mode.
    if (!path.isEmpty())
        SafeFile::createPrivateFolder(path);
    return path;
}

QString filePath(const QString &fileName)
{
    const QString path = folderPath();
    return path.isEmpty() ? QString() : path + QLatin1Char('/') + fileName;
}

QString filePathWithoutCreating(const QString &fileName)
{
    const QString path = folder();
    return path.isEmpty() ? QString() : path + QLatin1Char('/') + fileName;
}

} // namespace AppSupport
