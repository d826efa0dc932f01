#include "settings/AppSupport.h"

#include <QDir>

namespace AppSupport {

QString folderPath()
{
    const QString path = QDir::homePath() + QLatin1Char('/') + QLatin1String(relativeFolder);
    QDir().mkpath(path);
    return path;
}

QString filePath(const QString &fileName)
{
    return folderPath() + QLatin1Char('/') + fileName;
}

} // namespace AppSupport
