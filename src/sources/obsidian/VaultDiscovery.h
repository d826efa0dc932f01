#pragma once

#include <QString>

#include <optional>

// Finds the note app, the vault the companion plugin belongs in, and the plugin there. Every call
// looks at the disk afresh (the user may install or open things at any time); main thread only.
class VaultDiscovery
{
public:
    // The Obsidian application, or nothing when it is not installed. Known only by its desktop
    // entry, it is that entry's path.
    static std::optional<QString> obsidianAppPath();
    // The vault the plugin belongs in: the first open one, else the most recently used.
    static std::optional<QString> findObsidianVault();
    static bool isPluginInstalled();
    static bool isPluginEnabled();

    // Prefixes the fixed system folders that obsidianAppPath() looks at ("/opt/Obsidian", ...),
    // so tests can lay out an installation; an empty root restores the real ones.
    static void setSystemRootForTesting(const QString &root);
};
