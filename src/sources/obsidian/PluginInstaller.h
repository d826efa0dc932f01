#pragma once

#include "sources/obsidian/ObsidianIntegration.h"

#include <QString>

// Puts the shipped companion plugin into the vault that VaultDiscovery finds and switches it on
// there. May ask the user to confirm the vault folder (a modal prompt), so main thread only.
class PluginInstaller
{
public:
    static PluginInstallResult installPlugin();

private:
    static bool requestVaultAccess(const QString &vaultPath);
    // The description of a failed write of the plugin list, else empty (a list that cannot be
    // read is left alone, with a warning).
    static QString enablePluginInConfig(const QString &vaultPath);
    static PluginInstallResult finishInstallation(const QString &vaultPath);
    static PluginInstallResult installPluginFiles(const QString &sourceDir,
                                                  const QString &vaultPath);
};
