#pragma once

#include "base/JsonFile.h"

#include <QString>

#include <optional>

// The places and files inside a vault that both the discovery and the installer look at.
namespace ObsidianFiles {

using Json = JsonFile::Json;

inline constexpr const char *pluginId = "obsidian-cuebrow";

// "<vault>/.obsidian/plugins/obsidian-cuebrow"
QString pluginFolder(const QString &vaultPath);
// "<vault>/.obsidian/community-plugins.json", the list of enabled plugin ids.
QString communityPluginsPath(const QString &vaultPath);

// A file or a link, even one that leads nowhere.
bool itemExists(const QString &path);

struct JsonRead
{
    std::optional<Json> value;
    QString error;
    bool missing = false;
};

// The note app's own files are read like ours: never a pipe or a device, at most a sane size,
// and a text that fails to parse for any reason is just unreadable.
JsonRead readJson(const QString &path);

bool isListOfTexts(const Json &value);

} // namespace ObsidianFiles
