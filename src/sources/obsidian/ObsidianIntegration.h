#pragma once

#include <QString>

#include <optional>

struct PluginInstallResult
{
    bool success = false;
    QString message;
};

// What the windows ask of the note app's installation: is it there, which vault, is the companion
// plugin in it and switched on, and putting it there. Tests answer with a fake instead of laying
// out an installation on disk.
class ObsidianIntegration
{
public:
    virtual ~ObsidianIntegration() = default;

    virtual std::optional<QString> appPath() const = 0;
    virtual std::optional<QString> findVault() const = 0;
    virtual bool isPluginInstalled() const = 0;
    virtual bool isPluginEnabled() const = 0;
    virtual PluginInstallResult installPlugin() = 0;

    // The installation on this machine, through VaultDiscovery and PluginInstaller.
    static ObsidianIntegration &system();
};
