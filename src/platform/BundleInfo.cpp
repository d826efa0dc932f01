#include "platform/BundleInfo.h"

#include "BundleConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <optional>

namespace {
std::optional<QVariantMap> &dictionaryOverride()
{
    static std::optional<QVariantMap> value;
    return value;
}

std::optional<QString> &resourcesOverride()
{
    static std::optional<QString> value;
    return value;
}
} // namespace

QString BundleInfo::identifier()
{
    return QStringLiteral("app.cuebrow.Cuebrow");
}

QString BundleInfo::version()
{
    return QStringLiteral(CUEBROW_VERSION);
}

QString BundleInfo::buildNumber()
{
    return QStringLiteral(CUEBROW_BUILD_NUMBER);
}

QVariantMap BundleInfo::infoDictionary()
{
    if (dictionaryOverride())
        return *dictionaryOverride();
    QVariantMap info{
        {identifierKey, identifier()},
        {versionKey, version()},
        {buildNumberKey, buildNumber()},
    };
    const QString appId = QStringLiteral(CUEBROW_TELEMETRY_APP_ID);
    if (!appId.isEmpty())
        info.insert(telemetryAppIdKey, appId);
    return info;
}

QString BundleInfo::resourcesPath()
{
    if (resourcesOverride())
        return *resourcesOverride();
    // Build tree and installed tree share one shape: bin/cuebrow next to share/cuebrow.
    const QString exeDir = QCoreApplication::applicationDirPath();
    const QStringList candidates{
        exeDir + QStringLiteral("/../share/cuebrow"),
        exeDir + QStringLiteral("/resources"),
    };
    for (const QString &candidate : candidates) {
        if (QFileInfo(candidate).isDir())
            return QDir::cleanPath(candidate);
    }
    return {};
}

void BundleInfo::setInfoDictionaryForTesting(const std::optional<QVariantMap> &dictionary)
{
    dictionaryOverride() = dictionary;
}

void BundleInfo::setResourcesPathForTesting(const std::optional<QString> &path)
{
    resourcesOverride() = path;
}

QString BundleInfo::text(const char *key)
{
    const QVariant value = infoDictionary().value(QString::fromLatin1(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("unknown");
}
