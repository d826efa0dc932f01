#include "sources/obsidian/ObsidianIntegration.h"

#include "sources/obsidian/PluginInstaller.h"
#include "sources/obsidian/VaultDiscovery.h"

namespace {

class SystemObsidian final : public ObsidianIntegration
{
public:
    std::optional<QString> appPath() const override { return VaultDiscovery::obsidianAppPath(); }
    std::optional<QString> findVault() const override
    {
        return VaultDiscovery::findObsidianVault();
    }
    bool isPluginInstalled() const override { return VaultDiscovery::isPluginInstalled(); }
    bool isPluginEnabled() const override { return VaultDiscovery::isPluginEnabled(); }
    PluginInstallResult installPlugin() override { return PluginInstaller::installPlugin(); }
};

} // namespace

ObsidianIntegration &ObsidianIntegration::system()
{
    static SystemObsidian installation;
    return installation;
}
