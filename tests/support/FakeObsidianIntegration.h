#pragma once

#include "sources/obsidian/ObsidianIntegration.h"

// A note app installation answered from fields; an install succeeds or fails as told and leaves
// the plugin installed and enabled exactly when it succeeds. Counts how often each part is asked.
class FakeObsidianIntegration final : public ObsidianIntegration
{
public:
    bool hasApp = true;
    bool hasVault = true;
    bool installed = false;
    bool enabled = false;
    bool installSucceeds = true;
    QString installMessage;
    int installs = 0;
    mutable int vaultLookups = 0;

    std::optional<QString> appPath() const override
    {
        return hasApp ? std::optional<QString>(QStringLiteral("/opt/Obsidian/obsidian"))
                      : std::nullopt;
    }
    std::optional<QString> findVault() const override
    {
        ++vaultLookups;
        return hasVault ? std::optional<QString>(QStringLiteral("/home/me/Notes")) : std::nullopt;
    }
    bool isPluginInstalled() const override
    {
        ++vaultLookups;
        return installed;
    }
    bool isPluginEnabled() const override
    {
        ++vaultLookups;
        return enabled;
    }
    PluginInstallResult installPlugin() override
    {
        ++installs;
        installed = installSucceeds;
        enabled = installSucceeds;
        if (!installMessage.isEmpty())
            return {installSucceeds, installMessage};
        return {installSucceeds, installSucceeds ? QStringLiteral("Plugin installed")
                                                 : QStringLiteral("No write access to the vault")};
    }
};
