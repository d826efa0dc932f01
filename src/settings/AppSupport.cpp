#include "settings/AppSupport.h"

#include <QDir>

namespace AppSupport {

namespace {
QString folder()
{
    return QDir::homePath() + QLatin1Char('/') + QLatin1String(relativeFolder);
}
} // namespace

QString folderPath()
{
    const QString path = folder();
    QDir().mkpath(path);
    return path;
}

QString filePath(const QString &fileName)
{
    return folderPath() + QLatin1Char('/') + fileName;
}

QString filePathWithoutCreating(const QString &fileName)
{
    return folder() + QLatin1Char('/') + fileName;
}

} // namespace AppSupport
