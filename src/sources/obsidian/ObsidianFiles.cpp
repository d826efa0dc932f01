#include "sources/obsidian/ObsidianFiles.h"

#include <QFileInfo>

#include <algorithm>

namespace ObsidianFiles {

QString pluginFolder(const QString &vaultPath)
{
    return vaultPath + QStringLiteral("/.obsidian/plugins/") + QLatin1String(pluginId);
}

QString communityPluginsPath(const QString &vaultPath)
{
    return vaultPath + QStringLiteral("/.obsidian/community-plugins.json");
}

bool itemExists(const QString &path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

JsonRead readJson(const QString &path)
{
    JsonFile::Result file = JsonFile::read(path);
    if (file.ok())
        return {std::move(file.value), {}};
    if (file.status == JsonFile::Result::Status::missing)
        return {std::nullopt, QStringLiteral("Could not read \"%1\": No such file").arg(path),
                true};
    return {std::nullopt, QStringLiteral("Could not read \"%1\": %2").arg(path, file.error)};
}

bool isListOfTexts(const Json &value)
{
    return value.is_array() && std::all_of(value.begin(), value.end(),
                                           [](const Json &item) { return item.is_string(); });
}

} // namespace ObsidianFiles
